#pragma once

#include <cstdint>

#include "platform/analytics/AnalyticsTransport.h"

namespace platform {

class HttpTransport;

// Sends batches of usage events through the process's one HTTP transport, so that they
// follow its rules (https only, no redirect, a deadline) and count among its requests on
// their way. Only the answer's status matters: no more than a few KiB of it is read.
class HttpAnalyticsTransport : public AnalyticsTransport {
public:
    static constexpr std::uint64_t kMaxAnswerBytes = 4 * 1024;

    explicit HttpAnalyticsTransport(HttpTransport& http) : http_(http) {}

    void postJson(const std::string& url, const std::string& body, Done done) override;

private:
    HttpTransport& http_;
};

}  // namespace platform
