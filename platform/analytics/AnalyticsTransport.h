#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Sends a batch of queued usage events to the analytics endpoint.
class AnalyticsTransport {
public:
    // The HTTP status of the answer, or 0 when there was none (no network, a refused
    // certificate, a refused address). Runs on the main thread.
    using Done = std::function<void(int status)>;

    virtual ~AnalyticsTransport() = default;
    // Posts `body` (JSON) to `url`, which must be an https address.
    virtual void postJson(const std::string& url, const std::string& body, Done done) = 0;
};

// Keeps every post until the test answers it: the test double.
class RecordingAnalyticsTransport : public AnalyticsTransport {
public:
    struct Post {
        std::string url;
        std::string body;
        Done done;
    };

    void postJson(const std::string& url, const std::string& body, Done done) override {
        posts.push_back({url, body, std::move(done)});
    }

    std::vector<Post> posts;
};

}  // namespace platform
