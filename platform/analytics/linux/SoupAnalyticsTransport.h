#pragma once

#include "platform/analytics/AnalyticsTransport.h"

typedef struct _SoupSession SoupSession;
typedef struct _GCancellable GCancellable;

namespace platform {

// Posts over HTTPS with libsoup on the GLib main context of the calling thread. The
// certificate is checked against the system's trust store and a bad one fails the post; an
// address that is not https is refused before anything is sent.
class SoupAnalyticsTransport : public AnalyticsTransport {
public:
    SoupAnalyticsTransport();
    ~SoupAnalyticsTransport() override;
    SoupAnalyticsTransport(const SoupAnalyticsTransport&) = delete;
    SoupAnalyticsTransport& operator=(const SoupAnalyticsTransport&) = delete;

    void postJson(const std::string& url, const std::string& body, Done done) override;

private:
    SoupSession* session_ = nullptr;
    GCancellable* cancellable_ = nullptr;
};

}  // namespace platform
