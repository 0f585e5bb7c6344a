/*
 * Runs each request as a chain of asynchronous libsoup and GIO calls that share one heap-allocated
 * Pending. send starts the chain, didSend receives the headers, then readSome and didRead
 * alternate until the body ends, passes its cap or fails. finish and failed end the chain: they
 * free the Pending and lower the process-wide count. A passed deadline and the transport's
 * destruction both work by cancelling, so the outstanding call's callback still runs and does the
 * cleanup.
 */
#include "platform/http/linux/SoupHttpTransport.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

#include "platform/log/Log.h"
#include "platform/url/Url.h"

namespace platform {

namespace {

constexpr gsize kChunk = 16 * 1024;

// Raised once in send and lowered once where a Pending is freed; a refused address is never
// counted.
std::atomic<int>& inFlight() {
    static std::atomic<int> count{0};
    return count;
}

// One request on its way: its message, the body read so far and where the answer goes.
struct Pending {
    SoupMessage* message = nullptr;
    GInputStream* stream = nullptr;
    GCancellable* cancellable = nullptr;
    // A reference of its own: the transport may be destroyed before the last callback, and failed
    // still has to ask whether it was cancelled.
    GCancellable* parent = nullptr;
    // Zero when nothing is connected, which is also what g_cancellable_connect returns for a
    // parent already cancelled.
    gulong parentHandler = 0;
    GSource* deadline = nullptr;
    double deadlineSeconds = 0;
    // Tells the two causes of a cancellation apart, since GIO reports G_IO_ERROR_CANCELLED for
    // both.
    bool pastDeadline = false;
    std::uint64_t maxBytes = 0;
    std::string body;
    char buffer[kChunk];
    HttpTransport::Done done;

    ~Pending() {
        // The source holds a bare pointer to this object, and dropping the reference alone would
        // leave it attached and able to fire on freed memory.
        if (deadline) {
            g_source_destroy(deadline);
            g_source_unref(deadline);
        }
        // Must come before the parent's reference is dropped. Disconnecting also releases the
        // reference that the handler holds on cancellable.
        if (parentHandler) g_cancellable_disconnect(parent, parentHandler);
        if (parent) g_object_unref(parent);
        if (stream) g_object_unref(stream);
        if (message) g_object_unref(message);
        if (cancellable) g_object_unref(cancellable);
    }
};

// Takes ownership of the Pending and frees it after the callback returns. The count falls first,
// so a callback that reads requestsInFlight no longer finds its own request there.
void finish(Pending* pending, HttpResponse response) {
    std::unique_ptr<Pending> owned(pending);
    --inFlight();
    if (owned->done) owned->done(response);
}

HttpResponse answerOf(Pending* pending) {
    HttpResponse response;
    response.status = int(soup_message_get_status(pending->message));
    if (const char* type = soup_message_headers_get_one(
            soup_message_get_response_headers(pending->message), "Content-Type")) {
        response.contentType = type;
    }
    return response;
}

// Takes ownership of the Pending and of the error, which may be null. The status stays 0 even if
// headers had already arrived, so the caller sees a request without an answer.
void failed(Pending* pending, GError* error) {
    HttpResponse response;
    // The error names the failure (a refused certificate among them), never the address.
    response.error = error ? error->message : "no answer";
    bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (error) g_error_free(error);
    // Cancelled by its deadline, the request still has someone waiting for it, unless the
    // transport went meanwhile.
    if (cancelled && pending->pastDeadline && !g_cancellable_is_cancelled(pending->parent)) {
        char text[96];
        std::snprintf(text, sizeof text, "no whole answer within %g seconds",
                      pending->deadlineSeconds);
        response.error = text;
        cancelled = false;
    }
    if (cancelled) {
        std::unique_ptr<Pending> owned(pending);
        --inFlight();
        return;  // the transport is gone: nobody waits for this answer
    }
    finish(pending, response);
}

void readSome(Pending* pending);

void didRead(GObject* source, GAsyncResult* result, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    GError* error = nullptr;
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
    if (n < 0) {
        failed(pending, error);
        return;
    }
    if (n == 0) {
        HttpResponse response = answerOf(pending);
        response.body = std::move(pending->body);
        finish(pending, std::move(response));
        return;
    }
    // Checked before appending, so the body never outgrows the cap. With a cap of 20000 and 16384
    // bytes held, a read of 3616 still fits and one of 3617 is refused. The part already read is
    // dropped, while status and content type are kept.
    if (pending->body.size() + std::uint64_t(n) > pending->maxBytes) {
        HttpResponse response = answerOf(pending);
        response.error =
            "the answer is longer than " + std::to_string(pending->maxBytes) + " bytes";
        // No read is outstanding at this point, so no further didRead can come for the Pending
        // that finish frees.
        g_cancellable_cancel(pending->cancellable);
        finish(pending, std::move(response));
        return;
    }
    pending->body.append(pending->buffer, std::size_t(n));
    readSome(pending);
}

void readSome(Pending* pending) {
    g_input_stream_read_async(pending->stream, pending->buffer, kChunk, G_PRIORITY_DEFAULT,
                              pending->cancellable, didRead, pending);
}

void didSend(GObject* source, GAsyncResult* result, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    GError* error = nullptr;
    pending->stream = soup_session_send_finish(SOUP_SESSION(source), result, &error);
    if (!pending->stream) {
        failed(pending, error);
        return;
    }
    // A declared length over the cap is refused before anything is read.
    const goffset length = soup_message_headers_get_content_length(
        soup_message_get_response_headers(pending->message));
    // A length of 0 also stands for one that was not declared, as in a chunked answer; didRead
    // then enforces the cap by counting.
    if (length > 0 && std::uint64_t(length) > pending->maxBytes) {
        HttpResponse response = answerOf(pending);
        response.error =
            "the answer is longer than " + std::to_string(pending->maxBytes) + " bytes";
        finish(pending, std::move(response));
        return;
    }
    readSome(pending);
}

gboolean deadlinePassed(gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    pending->pastDeadline = true;
    // What is on its way (the sending or a read) ends as cancelled, and reports the deadline.
    g_cancellable_cancel(pending->cancellable);
    // Detaches the source from its context; the Pending's own reference to it lasts until the
    // destructor.
    return G_SOURCE_REMOVE;
}

}  // namespace

SoupHttpTransport::SoupHttpTransport(GTlsDatabase* trust, double deadlineSeconds)
    : session_(soup_session_new_with_options("timeout", kTimeoutSeconds, nullptr)),
      cancellable_(g_cancellable_new()),
      deadlineSeconds_(deadlineSeconds) {
    if (trust) soup_session_set_tls_database(session_, trust);
}

SoupHttpTransport::~SoupHttpTransport() {
    // Reaches each request through its chained cancellable. Their callbacks run later from the
    // main context, find the parent cancelled and drop the failure without calling done.
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
    g_object_unref(session_);
}

int SoupHttpTransport::requestsInFlight() {
    return inFlight().load();
}

void SoupHttpTransport::post(const std::string& url, const std::string& contentType,
                             const std::string& body, std::uint64_t maxBytes, Done done) {
    SoupMessage* message =
        Url::isSecureWebAddress(url) ? soup_message_new(SOUP_METHOD_POST, url.c_str()) : nullptr;
    // The refusal is delivered before post returns, so a caller must be ready for its callback to
    // run inside the call.
    if (!message) {
        if (done) done({0, "", "", "refused: not an https address with a host"});
        return;
    }
    GBytes* bytes = g_bytes_new(body.data(), body.size());
    soup_message_set_request_body_from_bytes(message, contentType.c_str(), bytes);
    g_bytes_unref(bytes);
    send(message, maxBytes, std::move(done));
}

void SoupHttpTransport::get(const std::string& url, std::uint64_t maxBytes, Done done) {
    SoupMessage* message =
        Url::isSecureWebAddress(url) ? soup_message_new(SOUP_METHOD_GET, url.c_str()) : nullptr;
    if (!message) {
        if (done) done({0, "", "", "refused: not an https address with a host"});
        return;
    }
    send(message, maxBytes, std::move(done));
}

// Takes over the caller's reference to the message, which the Pending's destructor releases.
void SoupHttpTransport::send(void* message, std::uint64_t maxBytes, Done done) {
    auto* pending = new Pending;
    pending->message = SOUP_MESSAGE(message);
    // A redirect could lead anywhere, an http address among them: its status is the answer.
    soup_message_add_flags(pending->message, SOUP_MESSAGE_NO_REDIRECT);
    pending->maxBytes = maxBytes;
    pending->done = std::move(done);
    // Its own cancellable, chained to the transport's, so a body cut at its cap stops alone.
    pending->cancellable = g_cancellable_new();
    // This second reference belongs to the handler connected below, which gives it back through
    // g_object_unref.
    g_object_ref(pending->cancellable);
    pending->parent = G_CANCELLABLE(g_object_ref(cancellable_));
    pending->parentHandler =
        g_cancellable_connect(cancellable_, G_CALLBACK(+[](GCancellable*, gpointer data) {
                                  g_cancellable_cancel(G_CANCELLABLE(data));
                              }),
                              pending->cancellable, g_object_unref);
    pending->deadlineSeconds = deadlineSeconds_;
    // Negative deadlines are raised to 0 before the conversion to unsigned milliseconds; the
    // default of 30 becomes 30000.
    pending->deadline = g_timeout_source_new(guint(std::max(0.0, deadlineSeconds_) * 1000));
    g_source_set_callback(pending->deadline, deadlinePassed, pending, nullptr);
    // The deadline fires on the context that also delivers didSend and didRead, so the Pending
    // needs no lock.
    g_source_attach(pending->deadline, g_main_context_get_thread_default());
    ++inFlight();
    soup_session_send_async(session_, pending->message, G_PRIORITY_DEFAULT, pending->cancellable,
                            didSend, pending);
}

}  // namespace platform
