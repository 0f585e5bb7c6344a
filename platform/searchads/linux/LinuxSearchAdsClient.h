#pragma once

#include "platform/searchads/SearchAdsClient.h"

namespace platform {

// Linux has no search-ads attribution: the source says it is not there and answers nothing.
class LinuxSearchAdsClient : public SearchAdsClient {
public:
    bool isAvailable() const override { return false; }
    bool offersAttributionDetails() const override { return false; }
    void requestAttributionDetails(Answer answer) override;
};

}  // namespace platform
