#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

typedef struct _SoupServer SoupServer;
typedef struct _GTlsDatabase GTlsDatabase;

namespace testsupport {

// The maker's cross-promotion service, played on the loopback over HTTPS with a certificate
// made for this run. Its certificate is trusted only through trust(), which a test hands to
// the client; nothing turns certificate checks off. It runs on the GLib main context of the
// thread that made it: pump that context to let it answer.
class FakePromotionService {
public:
    struct Reply {
        int status = 200;
        std::string contentType = "application/json";
        std::string body;
        double delaySeconds = 0;
        // Sent as the "Location" header when not empty (a redirect).
        std::string location{};
        // The body goes out without a declared length: in one piece, or, when dripSeconds is
        // more than 0, one byte every dripSeconds.
        bool unsized = false;
        double dripSeconds = 0;
    };
    struct Request {
        std::string method;
        std::string path;
        std::string contentType;
        std::string body;
    };

    FakePromotionService();
    ~FakePromotionService();
    FakePromotionService(const FakePromotionService&) = delete;
    FakePromotionService& operator=(const FakePromotionService&) = delete;

    // "127.0.0.1:PORT": the value of the promotion host setting.
    std::string host() const;
    // "https://127.0.0.1:PORT" + path.
    std::string url(const std::string& path) const;
    // A database that trusts this service's certificate and nothing else.
    GTlsDatabase* trust() const { return trust_; }
    // The service's certificate (PEM), for a client that trusts one certificate for a host.
    const std::string& certificatePem() const { return certificatePem_; }
    bool ok() const { return server_ != nullptr; }

    // What `path` answers from now on; an unknown path answers 404.
    void set(const std::string& path, Reply reply);
    // The usual promotion: an app list, a tile pointing at "/tile.png" and "/page", the tile
    // image (`width` x `height` pixels) and the page.
    void serveDefaultPromotion(int width = 240, int height = 180);

    // A PNG of a bold two-colour tile, `width` x `height` pixels.
    static std::string tilePng(int width, int height);

    std::vector<Request> requests;
    std::map<std::string, Reply> replies;

private:
    SoupServer* server_ = nullptr;
    GTlsDatabase* trust_ = nullptr;
    int port_ = 0;
    std::string folder_;
    std::string certificatePem_;
};

// Runs the calling thread's default GLib context until `done` answers true, at most
// `seconds` of real time; answers `done()`.
bool pumpUntil(const std::function<bool()>& done, double seconds = 10);

}  // namespace testsupport
