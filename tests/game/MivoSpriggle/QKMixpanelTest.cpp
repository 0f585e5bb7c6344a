/*
 * Drives the static QKMixpanel interface against fakes: a recording analytics client, a search-ads
 * client answered by hand, in-memory defaults and a run loop whose clock the tests move.
 * ScopedServices installs them for the length of a test, and QKMixpanel finds them there. A test
 * starts the client with a token, which also sends the first attribution request, then answers
 * that request and runs the loop so the answer is handled. The results are read from the recorded
 * calls, the captured log lines and the stored sent count. QKMixpanel keeps its state between
 * calls, so it is reset before and after each test.
 */
#include "game/MivoSpriggle/QKMixpanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "game/MivoSpriggle/QKDebug.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/app/Identity.h"
#include "platform/app/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/runloop/VirtualRunLoop.h"
#include "platform/searchads/SearchAdsClient.h"
#include "platform/searchads/linux/LinuxSearchAdsClient.h"
#include "tests/platform/Support.h"

namespace {

using game::QKMixpanel;
using platform::Json;
using Call = platform::RecordingAnalyticsClient::Call;

// Logged when the retries are used up and when ad tracking is limited; other errors end without
// it.
constexpr const char* kFailureLine = "Failed to get attribution dictionary for search ads";

// Members are built in the order they are declared and destroyed in reverse. `services` comes last
// because it holds pointers to the ones above it, so it is gone before they are.
class QKMixpanelTest : public ::testing::Test {
protected:
    QKMixpanelTest() { QKMixpanel::resetForTests(); }
    ~QKMixpanelTest() override {
        // The destructor body runs before the members go, so the reset still finds the services
        // installed. The debug switch outlives a test too, and would make the next one log if left
        // on.
        QKMixpanel::resetForTests();
        game::QKDebug::setEnabled(false);
    }

    // Matches a whole line exactly, wherever it stands in the log and however often.
    bool logged(const std::string& line) const {
        return std::count(log.lines.begin(), log.lines.end(), line) > 0;
    }
    // The search-ads events the client was asked to record.
    std::vector<Call> searchAdsEvents() const {
        // A filter is needed because the start itself is recorded as a call, so `analytics.calls`
        // holds more than the search-ads event.
        std::vector<Call> found;
        for (const auto& call : analytics.calls) {
            if (call.name == QKMixpanel::kSearchAdsEvent) found.push_back(call);
        }
        return found;
    }

    platform::testsupport::CapturedLog log;
    platform::VirtualRunLoop runLoop;
    platform::MemoryUserDefaults defaults;
    platform::RecordingAnalyticsClient analytics;
    platform::ScriptedSearchAdsClient searchAds;
    // Services is filled by position; the null entries are services these tests leave out.
    platform::ScopedServices services{
        platform::Services{&runLoop, nullptr, &defaults, nullptr, nullptr, &analytics, &searchAds}};
};

TEST_F(QKMixpanelTest, CallsBeforeTheClientStartsReachNothingAndAfterItReachTheClient) {
    struct Case {
        const char* what;
        std::function<void()> call;
        std::optional<Call> reaches;  // none: dropped even after the start
    };
    // Each entry runs twice, once before the start and once after it. The last two pass a list and
    // a text where an object is needed, so they are refused even when the client is running.
    const std::vector<Case> cases = {
        {"event", [] { QKMixpanel::trackEvent("App Started"); }, Call{"track", "App Started", {}}},
        {"event with properties",
         [] {
             QKMixpanel::trackEvent("[In App] - Character Selected", {{"name", "Sloth"}});
         },
         Call{"track", "[In App] - Character Selected", {{"name", "Sloth"}}}},
        {"timed event", [] { QKMixpanel::timeEvent("App Closed"); },
         Call{"timeEvent", "App Closed", {}}},
        {"user id", [] { QKMixpanel::setDistinctID("install-7"); },
         Call{"identify", "install-7", {}}},
        {"properties",
         [] {
             QKMixpanel::registerSuperProperties({{"Platform", "iOS"}});
         },
         Call{"register", "", {{"Platform", "iOS"}}}},
        {"properties as a list", [] { QKMixpanel::registerSuperProperties(Json::array({1})); },
         std::nullopt},
        {"properties as text", [] { QKMixpanel::registerSuperProperties("Platform"); },
         std::nullopt},
    };

    for (const auto& c : cases) c.call();
    EXPECT_TRUE(analytics.calls.empty());
    EXPECT_TRUE(log.lines.empty()) << "the debug log is silent in the game";
    EXPECT_FALSE(QKMixpanel::isInitialized());

    QKMixpanel::initializeMixpanelWithToken("0123456789abcdef0123456789abcdef");
    // Exactly one call, the start: what was tried earlier was dropped, not queued and replayed.
    ASSERT_EQ(analytics.calls.size(), 1u);
    EXPECT_EQ(analytics.calls[0], (Call{"start", "0123456789abcdef0123456789abcdef", 60.0}));
    for (const auto& c : cases) {
        // Cleared for each case, so the comparison below sees what this one call produced and
        // nothing from the start or the case before.
        analytics.calls.clear();
        c.call();
        if (c.reaches) {
            EXPECT_EQ(analytics.calls, std::vector<Call>{*c.reaches}) << c.what;
        } else {
            EXPECT_TRUE(analytics.calls.empty()) << c.what;
        }
    }
}

TEST_F(QKMixpanelTest, TheDebugLogNamesEachDroppedOrRefusedCall) {
    game::QKDebug::setEnabled(true);
    QKMixpanel::trackEvent("App Started");
    EXPECT_TRUE(logged("MivoSpriggle.Native -> Mixpanel is not initialized."));
    QKMixpanel::initializeMixpanelWithToken("t");
    QKMixpanel::trackEvent("Lock Screen - Impression", {{"unlocks", "yes"}});
    // The properties appear in the line as compact JSON, without blanks.
    EXPECT_TRUE(
        logged("MivoSpriggle.Native -> Mixpanel - Track Event - Event='Lock Screen - "
               "Impression' Properties='{\"unlocks\":\"yes\"}'"));
    QKMixpanel::registerSuperProperties("text");
    EXPECT_TRUE(logged("MivoSpriggle.Native -> Super properties are not in the valid json format"));
}

TEST_F(QKMixpanelTest, ASecondStartKeepsTheFirstClientAndAsksForNoSecondAttribution) {
    game::QKDebug::setEnabled(true);
    QKMixpanel::initializeMixpanelWithToken("first");
    QKMixpanel::initializeMixpanelWithToken("second");
    // The second token leaves no trace in the client, and the single request shows that
    // attribution is asked for by the start that succeeds, not by every call.
    ASSERT_EQ(analytics.calls.size(), 1u);
    EXPECT_EQ(analytics.calls[0].name, "first");
    EXPECT_EQ(searchAds.requests(), 1);
    EXPECT_TRUE(logged("MivoSpriggle.Native -> Mixpanel is already initialized"));
}

TEST_F(QKMixpanelTest, WithoutAnAnalyticsClientNothingStartsAndNothingFails) {
    // Laid over the fixture's services for this test. The list stops after the defaults, so the
    // analytics client is left null and the start has nothing to work with.
    platform::ScopedServices none(platform::Services{&runLoop, nullptr, &defaults});
    QKMixpanel::initializeMixpanelWithToken("t");
    EXPECT_FALSE(QKMixpanel::isInitialized());
    QKMixpanel::trackEvent("App Started");
    EXPECT_EQ(searchAds.requests(), 0);
}

TEST_F(QKMixpanelTest, TryAgainAnswersAreRetriedThreeTimesFiveSecondsApartThenGiveUp) {
    QKMixpanel::initializeMixpanelWithToken("t");
    std::vector<double> askedAt = {runLoop.now()};
    // Four answers: one to the first request and one to each of three retries. Every round waits 1
    // s before answering and 5 s after, so the requests go out at 0, 6, 12 and 18 s.
    for (int answer = 0; answer < 4; ++answer) {
        ASSERT_EQ(searchAds.pending.size(), 1u);
        runLoop.advance(1.0);
        searchAds.answer(nullptr, platform::SearchAdsClient::kErrorUnknown);
        const double answeredAt = runLoop.now();
        // Stops just short of the delay, then takes the last 0.01 s, which pins the retry to 5.0 s
        // after the answer and not after the request.
        runLoop.advance(4.99);
        if (answer < 3) {
            EXPECT_TRUE(searchAds.pending.empty()) << "not before 5.0 s";
            runLoop.advance(0.01);
            ASSERT_EQ(searchAds.pending.size(), 1u);
            EXPECT_NEAR(runLoop.now() - answeredAt, 5.0, 1e-9);
        }
    }
    // Long enough for a fifth request to show up, if the fourth answer had scheduled one.
    runLoop.advance(60);
    EXPECT_EQ(searchAds.requests(), 4);
    EXPECT_TRUE(logged(kFailureLine));
    EXPECT_TRUE(searchAdsEvents().empty());
    EXPECT_EQ(defaults.integerForKey(QKMixpanel::kSearchAdsSentCountKey), 0)
        << "asked again at the next launch";
}

TEST_F(QKMixpanelTest, LimitedAdTrackingFailsAtOnceAndOtherErrorsEndQuietly) {
    QKMixpanel::initializeMixpanelWithToken("t");
    searchAds.answer(nullptr, platform::SearchAdsClient::kErrorLimitAdTracking);
    // Well past the 5 s retry delay, so a retry would have raised the request count to 2.
    runLoop.advance(30);
    EXPECT_TRUE(logged(kFailureLine));
    EXPECT_EQ(searchAds.requests(), 1);

    log.lines.clear();
    // Asked for directly, because a second start would be ignored. The request takes the retry
    // delay in seconds, the number of retries and the two callbacks.
    QKMixpanel::requestSearchAdAttributionDetails(5.0, 3, QKMixpanel::searchAdAttributionReceived,
                                                  QKMixpanel::searchAdAttributionFailed);
    searchAds.answer(nullptr, 7);
    runLoop.advance(30);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(searchAds.requests(), 2);
    EXPECT_TRUE(searchAdsEvents().empty());
}

TEST_F(QKMixpanelTest, AnAnswerFromAnotherThreadIsHandledOnTheMainThread) {
    QKMixpanel::initializeMixpanelWithToken("t");
    // The join makes sure the answer has been delivered before the check, so an empty list means
    // it is still waiting for the run loop.
    std::thread([this] {
        searchAds.answer({{"Version3.1", {{"iad-attribution", "true"}}}});
    }).join();
    EXPECT_TRUE(searchAdsEvents().empty()) << "nothing runs before the main thread takes it";
    runLoop.runPending();
    ASSERT_EQ(searchAdsEvents().size(), 1u);
}

TEST_F(QKMixpanelTest, TheAttributionAnswerBecomesTheEventsPropertiesOncePerInstall) {
    const std::string appId = platform::kApplicationId;
    const std::string appName = platform::kDisplayName;
    struct Case {
        const char* what;
        Json answer;
        Json properties;  // null: recorded without properties
        bool notice;      // the "dictionary changed" notice is logged
    };
    // The entries under the version key become the event's properties. For the known "Version3.1"
    // the version is recorded as "3.1"; another key is kept whole, as "Version4.0", and sets off
    // the notice. Without a nested dictionary the top-level values are taken as text, so 2 becomes
    // "2", and the version is "Unknown". An empty or wrongly typed answer still records the event,
    // without properties.
    const std::vector<Case> cases = {
        {"known version",
         {{"Version3.1", {{"iad-campaign-id", "15"}, {"iad-keyword", "dress"}}}},
         {{"iad-campaign-id", "15"},
          {"iad-keyword", "dress"},
          {"Attribution Dictionary Version", "3.1"},
          {"App Id", appId},
          {"App Name", appName}},
         false},
        {"another version",
         {{"Version4.0", {{"iad-org-id", "9"}}}},
         {{"iad-org-id", "9"},
          {"Attribution Dictionary Version", "Version4.0"},
          {"App Id", appId},
          {"App Name", appName}},
         true},
        {"plain values",
         {{"Version3.1", "no dictionary"}, {"clicks", 2}},
         {{"Attribution Dictionary Version", "Unknown"},
          {"Version3.1", "no dictionary"},
          {"clicks", "2"},
          {"App Id", appId},
          {"App Name", appName}},
         true},
        {"empty", Json::object(), nullptr, true},
        {"not a dictionary", Json::array({"Version3.1"}), nullptr, true},
    };
    for (const auto& c : cases) {
        // Fresh defaults make each case a new install with a sent count of 0.
        platform::MemoryUserDefaults install;
        platform::ScopedServices services(platform::Services{&runLoop, nullptr, &install, nullptr,
                                                             nullptr, &analytics, &searchAds});
        QKMixpanel::resetForTests();
        analytics.calls.clear();
        log.lines.clear();
        QKMixpanel::initializeMixpanelWithToken("t");
        searchAds.answer(c.answer);
        runLoop.runPending();
        const auto events = searchAdsEvents();
        ASSERT_EQ(events.size(), 1u) << c.what;
        EXPECT_EQ(events[0].properties, c.properties) << c.what;
        EXPECT_EQ(logged("IMPORTANT:"), c.notice) << c.what;
        EXPECT_EQ(install.integerForKey(QKMixpanel::kSearchAdsSentCountKey), 1) << c.what;

        // A later launch of the same install records nothing.
        QKMixpanel::resetForTests();
        // The reset drops what QKMixpanel holds in memory while `install` keeps its count of 1,
        // which is the state a relaunch finds.
        analytics.calls.clear();
        QKMixpanel::initializeMixpanelWithToken("t");
        searchAds.answer(c.answer);
        runLoop.runPending();
        EXPECT_TRUE(searchAdsEvents().empty()) << c.what;
    }
}

TEST_F(QKMixpanelTest, TheNoticeLinesAreTheFixedBanner) {
    // An empty answer is enough to set off the notice, and the handler can be called without a
    // start.
    QKMixpanel::searchAdAttributionReceived(Json::object());
    ASSERT_EQ(log.lines.size(), 24u);
    const std::string stars(41, '*');
    for (int i : {0, 9, 14, 23}) EXPECT_EQ(log.lines[std::size_t(i)], stars);
    EXPECT_EQ(log.lines[11], "APPLE CHANGED THE VERSION INFO DICTIONARY FOR SEARCH ADS");
    // With a start position of 0, rfind matches only at the beginning of the line. The line number
    // that follows is left unchecked, as it shifts with edits to that source.
    EXPECT_EQ(log.lines[13].rfind("file:QKMixpanel.cpp line:", 0), 0u) << log.lines[13];
}

TEST_F(QKMixpanelTest, OnLinuxTheSourceIsNotThereAndTheRequestStopsWithOneLine) {
    platform::LinuxSearchAdsClient linuxSource;
    platform::ScopedServices services(platform::Services{&runLoop, nullptr, &defaults, nullptr,
                                                         nullptr, &analytics, &linuxSource});
    QKMixpanel::initializeMixpanelWithToken("t");
    // Comparing the whole log shows that this one line is all that is written; the empty run loop
    // below shows that no retry is waiting.
    EXPECT_EQ(log.lines, std::vector<std::string>{"ADClient Not Available"});
    EXPECT_TRUE(QKMixpanel::isInitialized()) << "events still go to the client";
    EXPECT_EQ(runLoop.pendingCount(), 0u);

    log.lines.clear();
    // The client is there this time but lacks the details call, which gives a different line and
    // again no request. Neither callback is needed on this path, so both are null.
    searchAds.offersDetails = false;
    platform::ScopedServices older(
        platform::Services{&runLoop, nullptr, &defaults, nullptr, nullptr, &analytics, &searchAds});
    QKMixpanel::requestSearchAdAttributionDetails(5.0, 3, nullptr, nullptr);
    EXPECT_EQ(log.lines, std::vector<std::string>{"iOS 10 ADClient call does not exist"});
    EXPECT_EQ(searchAds.requests(), 0);
}

}  // namespace
