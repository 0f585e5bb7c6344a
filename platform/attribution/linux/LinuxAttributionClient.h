#pragma once

#include "platform/attribution/AttributionClient.h"

namespace platform {

// Linux has no install-attribution source: the client starts and never reports. Without an
// app token it stays off and says so.
class LinuxAttributionClient : public AttributionClient {
public:
    void start(const AttributionConfig& config) override;
    bool isStarted() const { return started_; }

private:
    bool started_ = false;
};

}  // namespace platform
