/*
 * Runs a small HTTPS server on the loopback address that plays the promotion service for tests.
 * The constructor makes a certificate, writes it to a temporary folder as the authority clients
 * can trust, and starts a libsoup server on a free port. handle() notes each request and answers
 * from the `replies` map, at once, after a delay or byte by byte. All of this happens on the GLib
 * main loop, so answers go out only while a test runs that loop, for instance through pumpUntil().
 */
#include "tests/support/FakePromotionService.h"

#include <gio/gio.h>
#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>
#include <libsoup/soup.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/textures/Image.h"

namespace testsupport {

namespace {

// Either text stays empty if its step failed; the constructor checks for that.
struct Certificate {
    std::string certificatePem;
    std::string keyPem;
};

// Copies the text and frees GnuTLS's buffer, so a datum may be taken only once per export.
std::string take(gnutls_datum_t& datum) {
    std::string text(reinterpret_cast<const char*>(datum.data), datum.size);
    gnutls_free(datum.data);
    return text;
}

// A self-signed certificate for 127.0.0.1, valid for a day, with a fresh P-256 key.
Certificate makeCertificate() {
    Certificate made;
    gnutls_x509_privkey_t key = nullptr;
    gnutls_x509_crt_t crt = nullptr;
    gnutls_x509_privkey_init(&key);
    gnutls_x509_crt_init(&crt);
    // Each later step runs only if all before it succeeded, so one flag carries the first failure
    // to the end.
    bool ok = gnutls_x509_privkey_generate(
                  key, GNUTLS_PK_ECDSA, GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_SECP256R1), 0) == 0;
    unsigned char serial[8];
    ok = ok && gnutls_rnd(GNUTLS_RND_NONCE, serial, sizeof serial) == 0;
    // A serial number is a signed integer in the certificate; clearing the top bit keeps it
    // positive.
    serial[0] &= 0x7f;
    // Validity starts 3600 seconds back, so a handshake made right away cannot fall before it.
    const std::time_t now = std::time(nullptr);
    // Clients that connect by address look for it among the alternative names as four raw bytes;
    // the text in the common name alone would not do.
    const unsigned char loopback[4] = {127, 0, 0, 1};
    // The certificate signs itself and is also the authority clients load, so it is marked as a CA
    // that may sign certificates as well as act as a TLS server.
    ok = ok && gnutls_x509_crt_set_version(crt, 3) == 0 &&
         gnutls_x509_crt_set_serial(crt, serial, sizeof serial) == 0 &&
         gnutls_x509_crt_set_activation_time(crt, now - 3600) == 0 &&
         gnutls_x509_crt_set_expiration_time(crt, now + 86400) == 0 &&
         gnutls_x509_crt_set_dn_by_oid(crt, GNUTLS_OID_X520_COMMON_NAME, 0, "127.0.0.1", 9) == 0 &&
         gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_IPADDRESS, loopback, 4,
                                              GNUTLS_FSAN_SET) == 0 &&
         gnutls_x509_crt_set_basic_constraints(crt, 1, 0) == 0 &&
         gnutls_x509_crt_set_key_usage(
             crt, GNUTLS_KEY_DIGITAL_SIGNATURE | GNUTLS_KEY_KEY_CERT_SIGN) == 0 &&
         gnutls_x509_crt_set_key_purpose_oid(crt, GNUTLS_KP_TLS_WWW_SERVER, 0) == 0 &&
         gnutls_x509_crt_set_key(crt, key) == 0 &&
         gnutls_x509_crt_sign2(crt, crt, key, GNUTLS_DIG_SHA256, 0) == 0;
    gnutls_datum_t out{};
    if (ok && gnutls_x509_crt_export2(crt, GNUTLS_X509_FMT_PEM, &out) == 0) {
        made.certificatePem = take(out);
    }
    if (ok && gnutls_x509_privkey_export2_pkcs8(key, GNUTLS_X509_FMT_PEM, nullptr,
                                                GNUTLS_PKCS_PLAIN, &out) == 0) {
        made.keyPem = take(out);
    }
    gnutls_x509_crt_deinit(crt);
    gnutls_x509_privkey_deinit(key);
    return made;
}

// An answer going out a byte at a time, until it is all out or the client has gone.
struct Drip {
    // Holds its own reference, released in dripOne().
    SoupServerMessage* message = nullptr;
    std::string body;
    std::size_t sent = 0;
    // Set by the message's "finished" signal; after that nothing more may be written to it.
    bool finished = false;
};

// Timer callback that sends one byte per tick and closes the body on the tick after the last. At
// 0.1 seconds, a 3-byte body goes out at about 0.1, 0.2 and 0.3 and is completed at 0.4.
gboolean dripOne(gpointer data) {
    auto* d = static_cast<Drip*>(data);
    if (d->finished || d->sent >= d->body.size()) {
        if (!d->finished) {
            soup_message_body_complete(soup_server_message_get_response_body(d->message));
            soup_server_message_unpause(d->message);
        }
        // The signal handler points at `d`, so it has to be disconnected before `d` is deleted; a
        // later "finished" would otherwise write to freed memory.
        g_signal_handlers_disconnect_by_data(d->message, d);
        g_object_unref(d->message);
        delete d;
        return G_SOURCE_REMOVE;
    }
    soup_message_body_append(soup_server_message_get_response_body(d->message), SOUP_MEMORY_COPY,
                             d->body.data() + d->sent, 1);
    ++d->sent;
    // Wakes the message so that the byte just added is sent now.
    soup_server_message_unpause(d->message);
    return G_SOURCE_CONTINUE;
}

void drip(SoupServerMessage* message, const std::string& body, double seconds) {
    // The body is copied, so a test may replace the reply while it is still going out.
    auto* d = new Drip{SOUP_SERVER_MESSAGE(g_object_ref(message)), body};
    g_signal_connect(message, "finished", G_CALLBACK(+[](SoupServerMessage*, gpointer data) {
                         static_cast<Drip*>(data)->finished = true;
                     }),
                     d);
    // Holds the answer back until the first tick has put a byte in the body.
    soup_server_message_pause(message);
    // The interval is in whole milliseconds: 0.05 seconds becomes 50.
    g_timeout_add(guint(seconds * 1000), dripOne, d);
}

void handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
    auto* service = static_cast<FakePromotionService*>(data);
    FakePromotionService::Request request;
    request.method = soup_server_message_get_method(message);
    request.path = path;
    if (const char* type = soup_message_headers_get_one(
            soup_server_message_get_request_headers(message), "Content-Type")) {
        request.contentType = type;
    }
    if (GBytes* body = soup_message_body_flatten(soup_server_message_get_request_body(message))) {
        gsize size = 0;
        const auto* bytes = static_cast<const char*>(g_bytes_get_data(body, &size));
        // An empty body may come with a null pointer, which assign() must not be given.
        request.body.assign(bytes ? bytes : "", size);
        g_bytes_unref(body);
    }
    // Noted before the lookup, so requests for unknown paths, answered with 404, can be seen by
    // the test too.
    service->requests.push_back(request);

    auto found = service->replies.find(path);
    if (found == service->replies.end()) {
        soup_server_message_set_status(message, 404, nullptr);
        return;
    }
    const auto& reply = found->second;
    soup_server_message_set_status(message, guint(reply.status), nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    if (!reply.location.empty()) {
        soup_message_headers_replace(headers, "Location", reply.location.c_str());
    }
    // Chunked encoding sends no Content-Length, so the client cannot know the size beforehand.
    // This branch returns early: delaySeconds has no effect on such replies.
    if (reply.unsized) {
        soup_message_headers_set_content_type(headers, reply.contentType.c_str(), nullptr);
        soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
        if (reply.dripSeconds > 0) {
            drip(message, reply.body, reply.dripSeconds);
        } else {
            SoupMessageBody* out = soup_server_message_get_response_body(message);
            soup_message_body_append(out, SOUP_MEMORY_COPY, reply.body.data(), reply.body.size());
            soup_message_body_complete(out);
        }
        return;
    }
    soup_server_message_set_response(message, reply.contentType.c_str(), SOUP_MEMORY_COPY,
                                     reply.body.data(), reply.body.size());
    if (reply.delaySeconds > 0) {
        soup_server_message_pause(message);
        // Keeps the message alive until the timer fires, even if the client leaves before then;
        // the callback gives the reference back.
        g_object_ref(message);
        g_timeout_add(
            guint(reply.delaySeconds * 1000),
            [](gpointer m) -> gboolean {
                soup_server_message_unpause(SOUP_SERVER_MESSAGE(m));
                g_object_unref(m);
                return G_SOURCE_REMOVE;
            },
            message);
    }
}

}  // namespace

// Each failure returns early and leaves the object without a server; the destructor releases
// whatever was made up to that point.
FakePromotionService::FakePromotionService() {
    const Certificate certificate = makeCertificate();
    if (certificate.certificatePem.empty() || certificate.keyPem.empty()) return;
    certificatePem_ = certificate.certificatePem;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/dressup-promo-XXXXXX";
    // mkdtemp() writes the chosen name into `pattern` itself. folder_ is set only after it
    // succeeds, so the destructor never removes a folder that was not made here.
    if (!mkdtemp(pattern.data())) return;
    folder_ = pattern;
    const std::string authority = folder_ + "/authority.pem";
    // The unnamed stream is closed by the end of this line, before the trust database reads the
    // file. The private key is left out of it.
    std::ofstream(authority) << certificate.certificatePem;

    GError* error = nullptr;
    // GLib reads the certificate and its key from a single PEM text.
    const std::string both = certificate.certificatePem + certificate.keyPem;
    GTlsCertificate* tls = g_tls_certificate_new_from_pem(both.c_str(), -1, &error);
    if (!tls) {
        std::fprintf(stderr, "fake promotion service: %s\n", error->message);
        g_error_free(error);
        return;
    }
    trust_ = g_tls_file_database_new(authority.c_str(), &error);
    if (!trust_) {
        std::fprintf(stderr, "fake promotion service: %s\n", error->message);
        g_error_free(error);
        g_object_unref(tls);
        return;
    }
    server_ = soup_server_new("tls-certificate", tls, nullptr);
    // The server has its own reference by now.
    g_object_unref(tls);
    // A null path makes this the handler for every path. It keeps `this`, so the object must stay
    // at its address while the server lives.
    soup_server_add_handler(server_, nullptr, handle, this, nullptr);
    // Port 0 lets the system pick a free one, so test programs running side by side do not
    // collide; the real number is read back below.
    if (!soup_server_listen_local(
            server_, 0,
            SoupServerListenOptions(SOUP_SERVER_LISTEN_HTTPS | SOUP_SERVER_LISTEN_IPV4_ONLY),
            &error)) {
        std::fprintf(stderr, "fake promotion service: %s\n", error->message);
        g_error_free(error);
        g_object_unref(server_);
        server_ = nullptr;
        return;
    }
    GSList* uris = soup_server_get_uris(server_);
    if (uris) port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

FakePromotionService::~FakePromotionService() {
    if (server_) {
        // Let the clients' own closes run first. A client connection the test has let go of but
        // whose close is still waiting in the main loop stays open beside a full buffer of an
        // answer nobody reads, and the server's TLS goodbye on that connection blocks for ever.
        for (int i = 0; i < 10000 && g_main_context_iteration(nullptr, FALSE); ++i) {
        }
        soup_server_disconnect(server_);
        g_object_unref(server_);
    }
    if (trust_) g_object_unref(trust_);
    if (!folder_.empty()) {
        // With an error code remove_all() reports failure without throwing its filesystem error,
        // which a destructor must not let out.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

std::string FakePromotionService::host() const {
    return "127.0.0.1:" + std::to_string(port_);
}

// The path has to bring its own leading slash.
std::string FakePromotionService::url(const std::string& path) const {
    return "https://" + host() + path;
}

// Replies are looked up at each request, so a test can change the answer for a path between two
// requests.
void FakePromotionService::set(const std::string& path, Reply reply) {
    replies[path] = std::move(reply);
}

// Fills in a whole promotion whose image and page links lead back to this server. The links
// contain the port, so they are right only once the constructor has started the server.
void FakePromotionService::serveDefaultPromotion(int width, int height) {
    set("/api/applist",
        {200, "application/json",
         R"([{"bundle_id":"com.mivoquilan.Sloth","name":"Sloth Spa","url_scheme":"slothspa",)"
         R"("company_name":"Mivo Rulo"}])"});
    set("/api/titleTile",
        {200, "application/json; charset=utf-8",
         R"({"image_url":")" + url("/tile.png") + R"(","page_url":")" + url("/page") +
             R"(","campaign_id":"c1","campaign_name":"Sloth Spa","promo_id":"p1"})"});
    set("/tile.png", {200, "image/png", tilePng(width, height)});
    set("/page", {200, "text/html", "<html><body>Sloth Spa</body></html>"});
}

std::string FakePromotionService::tilePng(int width, int height) {
    engine::Image image;
    image.width = width;
    image.height = height;
    // Four bytes per pixel; widening `width` first keeps the product from overflowing an int.
    image.pixels.resize(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &image.pixels[(std::size_t(y) * width + x) * 4];
            // A purple tile with a yellow band across its middle and a white border.
            const bool border = x < 6 || y < 6 || x >= width - 6 || y >= height - 6;
            // For a height of 100 the band covers rows 41 to 59.
            const bool band = y > height * 2 / 5 && y < height * 3 / 5;
            p[0] = border ? 255 : band ? 250 : 120;
            p[1] = border ? 255 : band ? 204 : 60;
            p[2] = border ? 255 : band ? 40 : 200;
            p[3] = 255;
        }
    }
    const auto png = image.encodePNG();
    // An image that cannot be encoded gives an empty string.
    return png ? std::string(png->begin(), png->end()) : std::string();
}

// Runs the main loop without blocking until `done` holds or the time is up, and says which. `done`
// is asked first, so a condition already met returns true without running the loop.
bool pumpUntil(const std::function<bool()>& done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        // Sleeps only when nothing was ready, so waiting does not keep a processor busy and
        // pending events are still handled back to back.
        if (!g_main_context_iteration(nullptr, FALSE)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

}  // namespace testsupport
