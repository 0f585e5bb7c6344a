#pragma once

#include <cstdint>

#include "platform/http/HttpClient.h"

typedef struct _SoupSession SoupSession;
typedef struct _GCancellable GCancellable;
typedef struct _GTlsDatabase GTlsDatabase;

namespace platform {

// HTTPS over libsoup on the GLib main context of the calling thread, so answers come on the
// main thread. Certificates are always checked: against the system's trust store, or against
// the database handed in (a test's own authority); no setting turns the check off. Only https
// addresses with a host are asked; a redirect is never followed (its status is the answer);
// answers are read up to a byte cap. A request ends with an error when the server falls
// silent for kTimeoutSeconds, and in any case once its deadline has passed, however the
// answer trickles in.
class SoupHttpTransport : public HttpTransport {
public:
    static constexpr unsigned kTimeoutSeconds = 20;
    static constexpr double kDeadlineSeconds = 30;

    // `trust`: null for the system's trust store. `deadlineSeconds`: the longest a request
    // may take from its sending to the end of its answer.
    explicit SoupHttpTransport(GTlsDatabase* trust = nullptr,
                               double deadlineSeconds = kDeadlineSeconds);
    ~SoupHttpTransport() override;
    SoupHttpTransport(const SoupHttpTransport&) = delete;
    SoupHttpTransport& operator=(const SoupHttpTransport&) = delete;

    void post(const std::string& url, const std::string& contentType, const std::string& body,
              std::uint64_t maxBytes, Done done) override;
    void get(const std::string& url, std::uint64_t maxBytes, Done done) override;

    // Requests sent and not yet answered, by every transport of the process.
    static int requestsInFlight();

private:
    void send(void* message, std::uint64_t maxBytes, Done done);

    SoupSession* session_ = nullptr;
    GCancellable* cancellable_ = nullptr;
    double deadlineSeconds_;
};

}  // namespace platform
