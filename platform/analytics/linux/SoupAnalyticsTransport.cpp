/*
 * Posts JSON with libsoup and hands the HTTP status to the caller's callback. postJson() starts an
 * asynchronous send and passes a Pending along; answered() gets it back when the send ends, runs
 * the callback and frees it.
 */
#include "platform/analytics/linux/SoupAnalyticsTransport.h"

#include <libsoup/soup.h>

#include "platform/log/Log.h"
#include "platform/url/Url.h"

namespace platform {

namespace {

constexpr unsigned kTimeoutSeconds = 30;

// Holds the message reference made in postJson() until answered() releases it.
struct Pending {
    SoupMessage* message;
    AnalyticsTransport::Done done;
};

void answered(GObject* source, GAsyncResult* result, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    GError* error = nullptr;
    GBytes* bytes = soup_session_send_and_read_finish(SOUP_SESSION(source), result, &error);
    // Stays 0 without an answer; an error answer such as 404 still has a body and keeps its
    // status.
    int status = 0;
    if (bytes) {
        status = int(soup_message_get_status(pending->message));
        g_bytes_unref(bytes);
    } else {
        // The message names the failure (a refused certificate among them), not the address.
        if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            log("Analytics: sending failed: %s", error->message);
        }
        g_error_free(error);
    }
    if (pending->done) pending->done(status);
    g_object_unref(pending->message);
    delete pending;
}

}  // namespace

SoupAnalyticsTransport::SoupAnalyticsTransport()
    : session_(soup_session_new_with_options("timeout", kTimeoutSeconds, nullptr)),
      cancellable_(g_cancellable_new()) {}

SoupAnalyticsTransport::~SoupAnalyticsTransport() {
    // A cancelled send reaches answered() later, from the main context, when the transport is
    // already gone. That is why answered() uses only the Pending and the session handed to it.
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
    g_object_unref(session_);
}

void SoupAnalyticsTransport::postJson(const std::string& url, const std::string& body, Done done) {
    SoupMessage* message =
        Url::isSecureWebAddress(url) ? soup_message_new(SOUP_METHOD_POST, url.c_str()) : nullptr;
    if (!message) {
        log("Analytics: refusing to send to an address that is not https with a host");
        if (done) done(0);
        return;
    }
    // The body is copied, so the caller's string need not outlive this call.
    GBytes* bytes = g_bytes_new(body.data(), body.size());
    soup_message_set_request_body_from_bytes(message, "application/json", bytes);
    g_bytes_unref(bytes);
    soup_session_send_and_read_async(session_, message, G_PRIORITY_DEFAULT, cancellable_, answered,
                                     new Pending{message, std::move(done)});
}

}  // namespace platform
