/*
 * Checks the JSON layer over HTTP without any network. One test passes finished responses to
 * judge(), which decides whether an answer counts as a success; the other posts through a
 * recording transport, inspects the request it kept and then answers it by hand to see the
 * callback filled.
 */
#include <gtest/gtest.h>

#include "platform/http/HttpClient.h"

namespace {

using platform::HttpResponse;
using platform::JsonHttpClient;

TEST(JsonHttpClientTest, SuccessRule) {
    struct Case {
        int status;
        const char* contentType;
        const char* body;
        bool success;
    };
    // Success needs all of these: a status from 200 to 299, a JSON media type and a body that
    // parses. The type is compared without regard to case, surrounding spaces or anything after
    // the semicolon, but as a whole, so "application/jsonp" fails. An empty body is no JSON
    // either.
    const Case cases[] = {
        {200, "application/json", "{}", true},
        {299, "text/json", "[1]", true},
        {201, "text/javascript", "\"s\"", true},
        {200, "Application/JSON; charset=utf-8", "{}", true},
        {200, " application/json ;charset=utf-8", "{}", true},
        {199, "application/json", "{}", false},
        {300, "application/json", "{}", false},
        {404, "application/json", "{}", false},
        {500, "application/json", "{}", false},
        {0, "", "", false},
        {200, "text/html", "{}", false},
        {200, "", "{}", false},
        {200, "application/jsonp", "{}", false},
        {200, "application/json", "{not json", false},
        {200, "application/json", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.contentType + " " + c.body);
        const auto answer =
            JsonHttpClient::judge(HttpResponse{c.status, c.contentType, c.body, ""});
        EXPECT_EQ(answer.success, c.success);
        EXPECT_EQ(answer.text, c.body) << "the text is handed over either way";
        // Parsed JSON is there exactly on success and an error text exactly on failure, so a
        // caller may test either one.
        EXPECT_EQ(answer.json.has_value(), c.success);
        EXPECT_EQ(answer.error.empty(), c.success);
    }
    // A body the transport cut off at its cap is no success, whatever its status.
    EXPECT_FALSE(JsonHttpClient::judge({200, "application/json", "{}", "too long"}).success);
}

TEST(JsonHttpClientTest, PostsJsonToPathsUnderTheBase) {
    platform::RecordingHttpTransport transport;
    JsonHttpClient client(transport, "https://promo.example/api/");
    std::optional<JsonHttpClient::Answer> got;
    client.post("applist", platform::Json{{"platform", "iOS"}},
                [&](const JsonHttpClient::Answer& answer) { got = answer; });
    ASSERT_EQ(transport.requests.size(), 1u);
    EXPECT_EQ(transport.requests[0].method, "POST");
    // The base ends in a slash and the path has none in front, so joining them gives exactly one.
    EXPECT_EQ(transport.requests[0].url, "https://promo.example/api/applist");
    EXPECT_EQ(transport.requests[0].contentType, "application/json");
    EXPECT_EQ(transport.requests[0].body, R"({"platform":"iOS"})");
    // Answers the first recorded request, which runs the callback given to post() and fills got.
    transport.answer(0, {200, "application/json", "[]", ""});
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->success);
    // An empty array is a real value here, distinct from having no JSON at all.
    EXPECT_EQ(got->json, platform::Json::array());
}

}  // namespace
