/*
 * Runs the libsoup transport against a small HTTPS service living in the same process. Requests
 * start at once but finish only while the main loop is pumped, so tests start a request, call
 * pumpUntil() and then look both at the answer the callback stored and at what the service
 * recorded. Together they fix which servers and addresses are accepted, how much is read, how
 * redirects and slow answers end, and what happens when the transport goes first.
 */
#include "platform/http/linux/SoupHttpTransport.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/FakePromotionService.h"

namespace {

using platform::HttpResponse;
using Reply = testsupport::FakePromotionService::Reply;
using platform::SoupHttpTransport;
using testsupport::FakePromotionService;
using testsupport::pumpUntil;

constexpr std::uint64_t kCap = platform::HttpTransport::kMaxJsonAnswerBytes;

class SoupHttpTransportTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp() keeps the test body from running, so no test goes on without a
    // service.
    void SetUp() override { ASSERT_TRUE(service.ok()); }

    // Turns the callback style into a plain return value. The optional comes back empty if no
    // answer arrived in time, which is why callers assert on it before reading it.
    std::optional<HttpResponse> post(SoupHttpTransport& transport, const std::string& path,
                                     const std::string& body) {
        std::optional<HttpResponse> got;
        transport.post(service.url(path), "application/json", body, kCap,
                       [&](const HttpResponse& r) { got = r; });
        EXPECT_TRUE(pumpUntil([&] { return got.has_value(); }));
        return got;
    }

    // As a fixture member it outlives the transports, which are locals of the test bodies.
    FakePromotionService service;
};

TEST_F(SoupHttpTransportTest, PostsToTheTrustedLoopbackServiceAndHandsBackItsAnswer) {
    service.serveDefaultPromotion();
    SoupHttpTransport transport(service.trust());
    const auto got = post(transport, "/api/applist", R"({"platform":"iOS"})");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 200) << got->error;
    EXPECT_EQ(got->contentType, "application/json");
    EXPECT_EQ(got->body, service.replies["/api/applist"].body);
    ASSERT_EQ(service.requests.size(), 1u);
    EXPECT_EQ(service.requests[0].method, "POST");
    EXPECT_EQ(service.requests[0].contentType, "application/json");
    EXPECT_EQ(service.requests[0].body, R"({"platform":"iOS"})");
    EXPECT_EQ(SoupHttpTransport::requestsInFlight(), 0);
}

TEST_F(SoupHttpTransportTest, AnUntrustedCertificateIsRefusedBeforeAnythingIsSent) {
    service.serveDefaultPromotion();
    SoupHttpTransport systemTrust;  // the system's store does not know the test's authority
    const auto got = post(systemTrust, "/api/applist", "{}");
    ASSERT_TRUE(got);
    // Status 0 means there was no HTTP answer at all; the reason is in the error text.
    EXPECT_EQ(got->status, 0);
    EXPECT_FALSE(got->error.empty());
    EXPECT_TRUE(service.requests.empty()) << "the request never reached the service";
}

TEST_F(SoupHttpTransportTest, AddressesThatAreNotHttpsAreRefusedWithoutARequest) {
    SoupHttpTransport transport(service.trust());
    // Plain http to the running service, a scheme that is not HTTP, and https without a host.
    for (const std::string& url : {std::string("http://") + service.host() + "/api/applist",
                                   std::string("file:///etc/passwd"), std::string("https:///x")}) {
        std::optional<HttpResponse> got;
        transport.post(url, "application/json", "{}", kCap,
                       [&](const HttpResponse& r) { got = r; });
        // Nothing has been pumped yet, so the callback must have run inside post() itself.
        ASSERT_TRUE(got) << url << ": refused at once";
        EXPECT_EQ(got->status, 0);
    }
    // The condition never holds, so this simply runs the loop for a twentieth of a second, giving
    // a request sent by mistake the time to show up at the service.
    pumpUntil([] { return false; }, 0.05);
    EXPECT_TRUE(service.requests.empty());
}

TEST_F(SoupHttpTransportTest, AnswersAreReadUpToTheirCapAndLateAnswersStillCome) {
    // The body has 5000 bytes. A cap of 4096 ends in an error with no partial body, while a cap of
    // exactly 5000 lets all of it through, so the cap is inclusive.
    service.set("/big.png", {200, "image/png", std::string(5000, 'x')});
    service.set("/slow", {200, "application/json", "[]", 0.2});
    SoupHttpTransport transport(service.trust());
    std::optional<HttpResponse> big, small, slow;
    transport.get(service.url("/big.png"), 4096, [&](const HttpResponse& r) { big = r; });
    transport.get(service.url("/big.png"), 5000, [&](const HttpResponse& r) { small = r; });
    transport.post(service.url("/slow"), "application/json", "{}", kCap,
                   [&](const HttpResponse& r) { slow = r; });
    // All three requests are under way together, and the loop runs until the last has its answer.
    ASSERT_TRUE(pumpUntil([&] { return big && small && slow; }));
    EXPECT_FALSE(big->error.empty()) << "over the cap";
    EXPECT_TRUE(big->body.empty());
    EXPECT_TRUE(small->error.empty()) << small->error;
    EXPECT_EQ(small->body.size(), 5000u);
    EXPECT_EQ(slow->body, "[]");
}

TEST_F(SoupHttpTransportTest, NoAnswerReachesATransportThatIsGone) {
    service.set("/slow", {200, "application/json", "[]", 0.2});
    bool answered = false;
    {
        // The inner block destroys the transport while its request is still waiting for the slow
        // reply.
        SoupHttpTransport transport(service.trust());
        transport.post(service.url("/slow"), "application/json", "{}", kCap,
                       [&](const HttpResponse&) { answered = true; });
    }
    // The count is static, so it can still be asked with the transport gone. Waiting for it to
    // reach zero gives a late callback its chance to run before the check.
    pumpUntil([] { return SoupHttpTransport::requestsInFlight() == 0; });
    EXPECT_FALSE(answered);
}

// A redirect is the answer, wherever it points: to plain http (which would carry the request
// and its answer in the clear) or to another https path; the server sees one request only.
TEST_F(SoupHttpTransportTest, RedirectsAreAnswersNeverFollowed) {
    // The target would answer 200, so a redirect that was followed would show both in the status
    // and as a second request.
    service.set("/api/elsewhere", {200, "application/json", "[]"});
    const std::string plain = "http://" + service.host() + "/api/elsewhere";
    const std::string secure = service.url("/api/elsewhere");
    SoupHttpTransport transport(service.trust());
    struct Case {
        int status;
        std::string location;
        bool post;
    };
    for (const Case& c : {Case{302, plain, true}, Case{302, plain, false}, Case{301, secure, true},
                          Case{307, secure, true}, Case{308, secure, false}}) {
        SCOPED_TRACE(std::to_string(c.status) + " to " + c.location + (c.post ? " POST" : " GET"));
        // The list is emptied for each case, so that the size checked at the end counts this case
        // alone.
        service.requests.clear();
        service.set("/api/moved", {c.status, "text/plain", "", 0, c.location});
        std::optional<HttpResponse> got;
        const auto done = [&](const HttpResponse& r) { got = r; };
        if (c.post) {
            transport.post(service.url("/api/moved"), "application/json", "{}", kCap, done);
        } else {
            transport.get(service.url("/api/moved"), kCap, done);
        }
        ASSERT_TRUE(pumpUntil([&] { return got.has_value(); }));
        EXPECT_EQ(got->status, c.status);
        // A redirect's status lies outside 200 to 299, so the JSON layer treats it as a failure
        // without a rule of its own.
        EXPECT_FALSE(platform::JsonHttpClient::judge(*got).success);
        EXPECT_EQ(service.requests.size(), 1u);
    }
}

// A server that keeps the line busy with a byte now and then never lets the silence time-out
// fire; the deadline ends the request all the same, with an answer that says so.
TEST_F(SoupHttpTransportTest, ATricklingAnswerEndsAtTheDeadline) {
    // Spaces before "[]" are valid JSON, so only the deadline can make this answer fail. At 402
    // bytes and 0.05 s each, the whole would take about 20 s.
    Reply trickle{200, "application/json", std::string(400, ' ') + "[]"};
    trickle.unsized = true;
    trickle.dripSeconds = 0.05;  // twenty seconds in all
    service.set("/api/applist", trickle);
    SoupHttpTransport transport(service.trust(), 0.5);
    std::optional<HttpResponse> got;
    transport.post(service.url("/api/applist"), "application/json", "{}", kCap,
                   [&](const HttpResponse& r) { got = r; });
    // The 10 s limit lies between the 0.5 s deadline and the 20 s the full answer needs, so a
    // transport that waited for the end would fail here.
    ASSERT_TRUE(pumpUntil([&] { return got.has_value(); }, 10));
    EXPECT_NE(got->error.find("within"), std::string::npos) << got->error;
    EXPECT_FALSE(platform::JsonHttpClient::judge(*got).success);
    EXPECT_EQ(SoupHttpTransport::requestsInFlight(), 0);
}

}  // namespace
