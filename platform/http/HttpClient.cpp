/*
 * Sends a JSON value as a POST through a borrowed transport and sorts the raw response into
 * success or failure. The transport's callback runs judge, which leans on isJsonContentType and
 * parseJson; both checks are static, so a response can be judged without a client.
 */
#include "platform/http/HttpClient.h"

#include <algorithm>
#include <cctype>

namespace platform {

JsonHttpClient::JsonHttpClient(HttpTransport& transport, std::string baseUrl)
    : transport_(transport), baseUrl_(std::move(baseUrl)) {}

void JsonHttpClient::post(const std::string& path, const Json& body, Done done) {
    // The callback captures done and not the client, so the answer may arrive after the client is
    // destroyed.
    transport_.post(baseUrl_ + path, "application/json", writeJson(body),
                    HttpTransport::kMaxJsonAnswerBytes,
                    [done = std::move(done)](const HttpResponse& response) {
                        if (done) done(judge(response));
                    });
}

bool JsonHttpClient::isJsonContentType(const std::string& contentType) {
    // The media type without its parameters ("; charset=utf-8"), in any case.
    std::string type = contentType.substr(0, contentType.find(';'));
    // Blanks go too, so "Text/JSON ; charset=utf-8" is left as "text/json" once lowered.
    type.erase(
        std::remove_if(type.begin(), type.end(), [](unsigned char c) { return std::isspace(c); }),
        type.end());
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return type == "application/json" || type == "text/json" || type == "text/javascript";
}

JsonHttpClient::Answer JsonHttpClient::judge(const HttpResponse& response) {
    Answer answer;
    answer.status = response.status;
    answer.text = response.body;
    // The first matching reason wins: a 404 carrying HTML reports "status 404", not its content
    // type. A transport error beside a 2xx status, such as a body cut at the cap, must be tested
    // before parsing, which would hide it behind "the answer is not JSON".
    if (response.status == 0) {
        answer.error = response.error.empty() ? "no answer" : response.error;
    } else if (response.status < 200 || response.status > 299) {
        answer.error = "status " + std::to_string(response.status);
    } else if (!isJsonContentType(response.contentType)) {
        answer.error = "content type \"" + response.contentType + "\" is not JSON";
    } else if (!response.error.empty()) {
        answer.error = response.error;
    } else if (auto json = parseJson(response.body)) {
        answer.success = true;
        answer.json = std::move(json);
    } else {
        answer.error = "the answer is not JSON";
    }
    return answer;
}

}  // namespace platform
