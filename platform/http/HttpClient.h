#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/Json.h"

namespace platform {

// One answer from a server, or why there was none.
struct HttpResponse {
    int status = 0;           // 0: no answer (no network, a refused certificate or address)
    std::string contentType;  // as the server sent it
    std::string body;
    std::string error;  // why there was no answer, or why the body was refused
};

// Moves requests over the network and calls back on the main thread, each exactly once. A
// redirect is never followed: its 3xx status is the answer.
class HttpTransport {
public:
    using Done = std::function<void(const HttpResponse&)>;
    // JSON answers are small.
    static constexpr std::uint64_t kMaxJsonAnswerBytes = 1 << 20;

    virtual ~HttpTransport() = default;
    // POSTs `body` to `url` (an https address) with the header "content-type"; an answer
    // longer than `maxBytes` is cut off with an error, its status kept.
    virtual void post(const std::string& url, const std::string& contentType,
                      const std::string& body, std::uint64_t maxBytes, Done done) = 0;
    // GETs `url` (an https address); an answer longer than `maxBytes` is cut off with an error.
    virtual void get(const std::string& url, std::uint64_t maxBytes, Done done) = 0;
};

// Keeps every request until the test answers it: the test double.
class RecordingHttpTransport : public HttpTransport {
public:
    struct Request {
        std::string method;
        std::string url;
        std::string contentType;
        std::string body;
        std::uint64_t maxBytes = 0;
        Done done;
    };

    void post(const std::string& url, const std::string& contentType, const std::string& body,
              std::uint64_t maxBytes, Done done) override {
        requests.push_back({"POST", url, contentType, body, maxBytes, std::move(done)});
    }
    void get(const std::string& url, std::uint64_t maxBytes, Done done) override {
        requests.push_back({"GET", url, "", "", maxBytes, std::move(done)});
    }
    // Answers request `index` and forgets its callback.
    void answer(std::size_t index, const HttpResponse& response) {
        auto done = std::move(requests.at(index).done);
        requests.at(index).done = nullptr;
        if (done) done(response);
    }

    std::vector<Request> requests;
};

// Posts JSON bodies to paths under a base address and hands back the answer's text and its
// parsed JSON. An answer counts as a success for a status of 200 to 299 with the content type
// "application/json", "text/json" or "text/javascript" and a body that is JSON.
class JsonHttpClient {
public:
    struct Answer {
        bool success = false;
        int status = 0;
        std::optional<Json> json;  // on success
        std::string text;          // the answer's body as it came
        std::string error;         // on failure: why
    };
    using Done = std::function<void(const Answer&)>;

    // `baseUrl` ends with "/"; paths are appended to it.
    JsonHttpClient(HttpTransport& transport, std::string baseUrl);

    void post(const std::string& path, const Json& body, Done done);
    const std::string& baseUrl() const { return baseUrl_; }

    static bool isJsonContentType(const std::string& contentType);
    static Answer judge(const HttpResponse& response);

private:
    HttpTransport& transport_;
    std::string baseUrl_;
};

}  // namespace platform
