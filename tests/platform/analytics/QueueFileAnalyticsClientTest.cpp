#include "platform/analytics/linux/QueueFileAnalyticsClient.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/analytics/AnalyticsTransport.h"
#include "platform/analytics/HttpAnalyticsTransport.h"
#include "platform/http/linux/SoupHttpTransport.h"
#include "platform/runloop/VirtualRunLoop.h"
#include "tests/platform/Support.h"
#include "tests/support/FakePromotionService.h"

namespace {

using platform::Json;
using platform::QueueFileAnalyticsClient;

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
constexpr const char* kEndpoint = "https://events.example.com/track";

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class QueueFileAnalyticsClientTest : public ::testing::Test {
protected:
    QueueFileAnalyticsClient::Options options(const std::string& endpoint = "") {
        return {folder.path(), endpoint, &runLoop, &transport};
    }
    std::string queuePath() const { return folder.file(QueueFileAnalyticsClient::kQueueFileName); }

    platform::testsupport::TempDir folder;
    platform::testsupport::CapturedLog log;
    platform::VirtualRunLoop runLoop;
    platform::RecordingAnalyticsTransport transport;
};

TEST_F(QueueFileAnalyticsClientTest, EachEventIsOneJsonLineWithTheRegisteredProperties) {
    QueueFileAnalyticsClient client(options());
    client.start({kToken, 60});
    client.registerSuperProperties({{"Platform", "Linux"}, {"Locale", "en"}});
    client.track("App Started", {{"count", 3}, {"Locale", "de"}});
    client.registerSuperProperties(Json::array({1, 2}));  // not a dictionary: ignored
    client.track("X-Promo - Clicks Home Screen Icon", nullptr);

    const auto events = client.queuedEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["event"], "App Started");
    const Json& first = events[0]["properties"];
    EXPECT_EQ(first["Platform"], "Linux");
    EXPECT_EQ(first["Locale"], "de") << "the event's own value wins";
    EXPECT_EQ(first["count"], 3);
    EXPECT_EQ(first["distinct_id"], client.distinctId());
    EXPECT_FALSE(first.contains("$duration"));
    EXPECT_EQ(events[1]["properties"]["Locale"], "en");
    EXPECT_NE(events[0]["properties"]["$insert_id"], events[1]["properties"]["$insert_id"]);

    const std::string text = readText(queuePath());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    EXPECT_EQ(text.find(kToken), std::string::npos) << "the token stays in memory";
    struct stat info {};
    ASSERT_EQ(::stat(queuePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(QueueFileAnalyticsClientTest, TheUserIdIsARandomIdKeptForTheInstallUnlessOneIsGiven) {
    std::string firstId;
    {
        QueueFileAnalyticsClient client(options());
        client.start({"", 60});
        firstId = client.distinctId();
    }
    EXPECT_EQ(firstId.size(), 32u);
    EXPECT_EQ(firstId.find_first_not_of("0123456789abcdef"), std::string::npos);

    QueueFileAnalyticsClient again(options());
    again.start({"", 60});
    EXPECT_EQ(again.distinctId(), firstId) << "the same install keeps its id";
    again.identify("vendor-id");
    again.track("App Started", nullptr);
    EXPECT_EQ(again.queuedEvents().back()["properties"]["distinct_id"], "vendor-id");

    platform::testsupport::TempDir otherInstall;
    QueueFileAnalyticsClient other({otherInstall.path(), "", &runLoop, &transport});
    other.start({"", 60});
    EXPECT_NE(other.distinctId(), firstId);
}

TEST_F(QueueFileAnalyticsClientTest, ATimedEventCarriesTheSecondsSinceItsTimerStarted) {
    QueueFileAnalyticsClient client(options());
    client.start({"", 60});
    runLoop.advance(3);
    client.timeEvent("App Closed");
    runLoop.advance(12.5);
    client.track("App Closed", nullptr);
    client.track("App Closed", nullptr);  // the timer went with the first record
    const auto events = client.queuedEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_DOUBLE_EQ(events[0]["properties"]["$duration"].get<double>(), 12.5);
    EXPECT_FALSE(events[1]["properties"].contains("$duration"));
}

TEST_F(QueueFileAnalyticsClientTest, ALineTornByACrashNeverSwallowsTheNextEvent) {
    const std::string whole = R"({"event":"App Started","properties":{"count":1}})";
    // The process died in the middle of the second append.
    writeText(queuePath(), whole + "\n" + R"({"event":"App Clo)");
    {
        QueueFileAnalyticsClient client(options());
        client.track("App Started", {{"count", 2}});
        const auto events = client.queuedEvents();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0]["properties"]["count"], 1);
        EXPECT_EQ(events[1]["properties"]["count"], 2);
    }
    // The next start clears the fragment out of the file.
    QueueFileAnalyticsClient next(options());
    next.start({"", 60});
    const std::string text = readText(queuePath());
    EXPECT_EQ(text.find("App Clo\n"), std::string::npos);
    EXPECT_EQ(next.queuedEvents().size(), 2u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST_F(QueueFileAnalyticsClientTest, NothingLeavesWithoutATokenAndAnHttpsEndpoint) {
    struct Case {
        const char* token;
        const char* endpoint;
    };
    const Case cases[] = {
        {"", kEndpoint},
        {kToken, ""},
        {kToken, "http://events.example.com/track"},
        {kToken, "https:///no-host"},
    };
    for (const auto& c : cases) {
        platform::testsupport::TempDir install;
        QueueFileAnalyticsClient client({install.path(), c.endpoint, &runLoop, &transport});
        client.start({c.token, 60});
        client.track("App Started", nullptr);
        runLoop.advance(121);
        client.flush();
        EXPECT_FALSE(client.isSending()) << c.token << " " << c.endpoint;
        EXPECT_EQ(client.queuedEvents().size(), 1u) << "kept on this machine";
    }
    EXPECT_TRUE(transport.posts.empty());
    for (const auto& line : log.lines) EXPECT_EQ(line.find(kToken), std::string::npos) << line;
}

TEST_F(QueueFileAnalyticsClientTest, BatchesGoOutEveryIntervalAndLeaveTheQueueOnceTaken) {
    QueueFileAnalyticsClient client(options(kEndpoint));
    client.start({kToken, 60});
    ASSERT_TRUE(client.isSending());
    for (int i = 0; i < 3; ++i) client.track("Event " + std::to_string(i), nullptr);

    runLoop.advance(59.9);
    EXPECT_TRUE(transport.posts.empty());
    runLoop.advance(0.1);
    ASSERT_EQ(transport.posts.size(), 1u);
    EXPECT_EQ(transport.posts[0].url, kEndpoint);
    const auto body = platform::parseJson(transport.posts[0].body);
    ASSERT_TRUE(body && body->is_array());
    ASSERT_EQ(body->size(), 3u);
    EXPECT_EQ((*body)[0]["event"], "Event 0");
    EXPECT_EQ((*body)[2]["properties"]["token"], kToken);

    // A failed answer keeps the batch; nothing else goes while one is on its way.
    client.track("Event 3", nullptr);
    client.flush();
    EXPECT_EQ(transport.posts.size(), 1u);
    transport.posts[0].done(503);
    EXPECT_EQ(client.queuedEvents().size(), 4u);

    runLoop.advance(60);
    ASSERT_EQ(transport.posts.size(), 2u);
    client.track("Event 4", nullptr);  // while the batch is on its way
    transport.posts[1].done(200);
    const auto left = client.queuedEvents();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["event"], "Event 4");
    EXPECT_EQ(readText(queuePath()).find(kToken), std::string::npos);
    for (const auto& line : log.lines) EXPECT_EQ(line.find(kToken), std::string::npos) << line;
}

TEST_F(QueueFileAnalyticsClientTest, AnAnswerAfterTheClientIsGoneIsIgnored) {
    {
        QueueFileAnalyticsClient client(options(kEndpoint));
        client.start({kToken, 60});
        client.track("App Started", nullptr);
        client.flush();
    }
    ASSERT_EQ(transport.posts.size(), 1u);
    transport.posts[0].done(200);
    EXPECT_EQ(runLoop.pendingCount(), 0u);
}

TEST_F(QueueFileAnalyticsClientTest, TheCapHoldsOnEveryAppendNotOnlyAtStart) {
    const std::size_t cap = QueueFileAnalyticsClient::kMaxQueuedEvents;
    {
        QueueFileAnalyticsClient client(options());
        client.start({"", 60});
        for (std::size_t i = 0; i < cap + 25; ++i) client.track("E" + std::to_string(i), nullptr);
        EXPECT_EQ(client.queuedCount(), cap) << "one long session stays within the cap";
        EXPECT_EQ(client.queuedEvents().front()["event"], "E25") << "the oldest made way";
    }
    const std::string text = readText(queuePath());
    EXPECT_EQ(std::size_t(std::count(text.begin(), text.end(), '\n')), cap)
        << "the pushed-out events left the file as the client ended";
    EXPECT_EQ(text.rfind(R"({"event":"E25")", 0), 0u);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(),
                         "Analytics: the event queue is full; its oldest events make way for "
                         "new ones"),
              1)
        << "said once, not once per event";
}

// At a cap of 1 MiB rather than the game's 32: the same reading from the end and bounding,
// without pushing the game's cap of JSON through every read and copy (many minutes under the
// thread sanitizer).
TEST_F(QueueFileAnalyticsClientTest, AnOversizedQueueIsReadFromItsEndAndStaysBounded) {
    const std::uint64_t cap = 1 << 20;
    // Lines of 16 KiB: a file past the byte cap with few lines.
    const std::string padding(16 * 1024, 'x');
    std::string text;
    std::size_t lines = 0;
    while (text.size() <= cap + cap / 4) {
        text += R"({"event":"Old )" + std::to_string(lines++) + R"(","properties":{"p":")" +
                padding + "\"}}\n";
    }
    writeText(queuePath(), text);
    auto capped = options();
    capped.maxQueueBytes = cap;
    QueueFileAnalyticsClient client(capped);
    client.start({"", 60});
    const auto events = client.queuedEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_LT(events.size(), lines);
    EXPECT_EQ(events.back()["event"], "Old " + std::to_string(lines - 1)) << "the newest kept";
    struct stat info {};
    ASSERT_EQ(::stat(queuePath().c_str(), &info), 0);
    EXPECT_LE(std::uint64_t(info.st_size), cap);
    // More than the cap again: the pushed-out events leave the file on the way.
    for (int i = 0; i < 100; ++i) client.track("New", {{"p", padding}});
    ASSERT_EQ(::stat(queuePath().c_str(), &info), 0);
    EXPECT_LE(std::uint64_t(info.st_size), 2 * cap + cap / 4) << "appends keep it bounded";
    EXPECT_EQ(client.queuedEvents().back()["event"], "New");

    // One event longer than an event may be is refused, not written.
    client.track("Huge", {{"p", std::string(QueueFileAnalyticsClient::kMaxEventBytes, 'y')}});
    EXPECT_EQ(client.queuedEvents().back()["event"], "New");
}

TEST_F(QueueFileAnalyticsClientTest, ABatchIsReadWithoutReadingTheWholeQueueAgain) {
    QueueFileAnalyticsClient client(options(kEndpoint));
    client.start({kToken, 60});
    for (int i = 0; i < 120; ++i) client.track("E" + std::to_string(i), nullptr);
    // Damage a line past the first batch behind the client's back: a flush that read the
    // whole queue again would notice; one that reads its batch does not.
    std::string text = readText(queuePath());
    const std::size_t late = text.find(R"({"event":"E100")");
    ASSERT_NE(late, std::string::npos);
    text[late] = '#';
    writeText(queuePath(), text);
    client.flush();
    ASSERT_EQ(transport.posts.size(), 1u);
    const auto batch = platform::parseJson(transport.posts[0].body);
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->size(), QueueFileAnalyticsClient::kBatchSize);
    EXPECT_EQ((*batch)[0]["event"], "E0");
    transport.posts[0].done(200);
    EXPECT_EQ(client.queuedCount(), 70u);
}

// An endpoint that keeps failing is reported when the failure starts or changes, not at every
// flush while it lasts.
TEST_F(QueueFileAnalyticsClientTest, AFailingEndpointIsReportedOncePerChange) {
    QueueFileAnalyticsClient client(options(kEndpoint));
    client.start({kToken, 60});
    const std::vector<int> answers = {503, 503, 503, 0, 0, 0, 200, 503, 503};
    for (std::size_t i = 0; i < answers.size(); ++i) {
        client.track("E" + std::to_string(i), nullptr);
        client.flush();
        ASSERT_EQ(transport.posts.size(), i + 1);
        transport.posts[i].done(answers[i]);
    }
    std::vector<std::string> warnings;
    for (const auto& line : log.lines) {
        if (line.find("stay queued") != std::string::npos) warnings.push_back(line);
    }
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "Analytics: the endpoint answered 503; the events stay queued",
                            "Analytics: the endpoint did not answer; the events stay queued",
                            "Analytics: the endpoint answered 503; the events stay queued",
                        }));
}

// The analytics batches go through the one HTTP transport, and only the answer's status is
// wanted from it: a few KiB at most are read, however much the endpoint sends.
TEST(HttpAnalyticsTransportTest, AsksForNoMoreThanAFewKiBOfTheAnswerAndHandsOnItsStatus) {
    platform::RecordingHttpTransport http;
    platform::HttpAnalyticsTransport transport(http);
    std::vector<int> answers;
    transport.postJson(kEndpoint, "[]", [&](int status) { answers.push_back(status); });
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].method, "POST");
    EXPECT_EQ(http.requests[0].url, kEndpoint);
    EXPECT_EQ(http.requests[0].contentType, "application/json");
    EXPECT_LE(http.requests[0].maxBytes, 8u * 1024);
    http.answer(0, {200, "application/json", "", "the answer is longer than 4096 bytes"});
    EXPECT_EQ(answers, std::vector<int>{200});
}

// Against a loopback endpoint over HTTPS: what the endpoint answers decides whether the batch
// leaves the queue.
class AnalyticsLoopbackTest : public QueueFileAnalyticsClientTest {
protected:
    void SetUp() override { ASSERT_TRUE(service.ok()); }

    // Queues two events, sends them and answers how many of them are still queued after the
    // answer.
    std::size_t sendTwo() {
        std::size_t left = 0;
        {
            platform::SoupHttpTransport soup(service.trust());
            platform::HttpAnalyticsTransport http(soup);
            QueueFileAnalyticsClient client(
                {folder.path(), service.url("/track"), &runLoop, &http});
            client.start({kToken, 60});
            client.track("App Started", nullptr);
            client.track("App Closed", nullptr);
            client.flush();
            EXPECT_TRUE(testsupport::pumpUntil(
                [] { return platform::SoupHttpTransport::requestsInFlight() == 0; }, 20));
            left = client.queuedCount();
        }
        std::filesystem::remove(queuePath());  // the next call starts from an empty queue
        return left;
    }

    testsupport::FakePromotionService service;
};

TEST_F(AnalyticsLoopbackTest, ABatchTheEndpointTookLeavesTheQueue) {
    service.set("/track", {200, "application/json", "1"});
    EXPECT_EQ(sendTwo(), 0u);
    ASSERT_EQ(service.requests.size(), 1u);
    EXPECT_EQ(service.requests[0].method, "POST");
}

// A redirect is not the endpoint taking the batch, wherever it points: followed, the POST
// would become a GET without its body, and the events would be dropped unsent.
TEST_F(AnalyticsLoopbackTest, ARedirectedBatchStaysQueued) {
    service.set("/taken", {200, "application/json", "1"});
    for (const std::string& to : {"http://" + service.host() + "/taken", service.url("/taken")}) {
        SCOPED_TRACE(to);
        service.requests.clear();
        service.set("/track", {302, "text/plain", "", 0, to});
        EXPECT_EQ(sendTwo(), 2u);
        EXPECT_EQ(service.requests.size(), 1u) << "the redirect was not followed";
    }
}

// An answer far over the cap, sent without a declared length, is read no further than the
// cap: its status still says the batch was taken.
TEST_F(AnalyticsLoopbackTest, AHugeAnswerIsCutAtTheCapAndItsStatusCounts) {
    testsupport::FakePromotionService::Reply huge{200, "application/json",
                                                  std::string(64u << 20, '1')};
    huge.unsized = true;
    service.set("/track", huge);
    EXPECT_EQ(sendTwo(), 0u);
}

// An address that is not https is refused before anything is sent, with no status.
TEST(HttpAnalyticsTransportTest, RefusesAnAddressThatIsNotHttpsBeforeSendingAnything) {
    testsupport::FakePromotionService service;
    ASSERT_TRUE(service.ok());
    platform::SoupHttpTransport soup(service.trust());
    platform::HttpAnalyticsTransport transport(soup);
    std::vector<int> answers;
    transport.postJson("http://" + service.host() + "/track", "[]",
                       [&](int status) { answers.push_back(status); });
    EXPECT_EQ(answers, std::vector<int>{0});
    testsupport::pumpUntil([] { return false; }, 0.05);
    EXPECT_TRUE(service.requests.empty());
}

}  // namespace
