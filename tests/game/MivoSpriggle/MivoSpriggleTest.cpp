/*
 * Checks the MivoSpriggle facade in two roles: it turns app notifications into timed analytics
 * events, and it decides which web pages may be shown. The event tests send notifications through
 * AppDelegate, move a virtual clock and read the events back from the client's queue. The page
 * tests use a subclass that records each page instead of showing it, so refusals, the wait for an
 * open page and the passed arguments can be seen.
 */
#include "game/MivoSpriggle/MivoSpriggle.h"

#include <gtest/gtest.h>

#include "game/MivoSpriggle/QKDebug.h"
#include "game/MivoSpriggle/QKMixpanel.h"
#include "game/app/AppDelegate.h"
#include "platform/analytics/linux/QueueFileAnalyticsClient.h"
#include "platform/app/Services.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/VirtualRunLoop.h"
#include "platform/url/Url.h"
#include "tests/platform/Support.h"

namespace {

using game::MivoSpriggle;
using game::QKMixpanel;

// A facade whose pages are only written down.
class RecordingFacade : public MivoSpriggle {
public:
    using MivoSpriggle::MivoSpriggle;

    struct Page {
        std::string url;
        bool modal;
        std::string prefix;
    };
    std::vector<Page> presented;

protected:
    // Returning true tells the facade that the page is up. It then reports isShowingWebPage()
    // until webPageDidClose() is called.
    bool presentWebPage(const platform::Url& url, bool modal, const std::string& prefix) override {
        presented.push_back({url.toString(), modal, prefix});
        return true;
    }
};

class MivoSpriggleTest : public ::testing::Test {
protected:
    // QKMixpanel keeps its state in statics, so it is reset before and after each test to stop one
    // test's client or timers reaching the next.
    MivoSpriggleTest() { QKMixpanel::resetForTests(); }
    ~MivoSpriggleTest() override { QKMixpanel::resetForTests(); }

    // The order of these members matters. The analytics client uses the folder and the run loop,
    // and the services point at the objects above them; members are destroyed in reverse, so the
    // services are withdrawn first.
    platform::testsupport::TempDir folder;
    platform::testsupport::CapturedLog log;
    platform::VirtualRunLoop runLoop;
    platform::NotificationCenter notifications;
    platform::QueueFileAnalyticsClient analytics{{folder.path(), "", &runLoop, nullptr}};
    platform::ScopedServices services{platform::Services{&runLoop, &notifications, nullptr, nullptr,
                                                         nullptr, &analytics, nullptr}};
};

TEST_F(MivoSpriggleTest, AppClosedCarriesTheTimeFromLaunchOrActivationToTheBackground) {
    MivoSpriggle facade(&notifications);
    game::AppDelegate app(game::AppDelegate::Outside{});

    app.didEnterBackground();  // before the client starts: dropped
    EXPECT_TRUE(analytics.queuedEvents().empty());

    // What the cross-promotion service does at launch.
    QKMixpanel::initializeMixpanelWithToken("");
    // Starts the timer for the event at clock time 0, so going to the background after 30 seconds
    // must report a duration of 30.
    QKMixpanel::timeEvent(MivoSpriggle::kAppClosedEvent);
    runLoop.advance(30);
    app.didEnterBackground();
    runLoop.advance(600);  // away
    // Becoming active starts the timer again. Without that the second event would carry the 600
    // seconds away as well: 612.25 instead of 12.25.
    app.didBecomeActive();
    runLoop.advance(12.25);
    // Resigning must not send an event of its own, or there would be three in the queue instead of
    // two.
    app.willResignActive();
    app.didEnterBackground();

    const auto events = analytics.queuedEvents();
    ASSERT_EQ(events.size(), 2u);
    for (const auto& event : events) EXPECT_EQ(event["event"], "App Closed");
    EXPECT_DOUBLE_EQ(events[0]["properties"]["$duration"].get<double>(), 30.0);
    EXPECT_DOUBLE_EQ(events[1]["properties"]["$duration"].get<double>(), 12.25);
}

TEST_F(MivoSpriggleTest, AFacadeGoneHearsNoMoreNotifications) {
    QKMixpanel::initializeMixpanelWithToken("");
    { MivoSpriggle facade(&notifications); }
    game::AppDelegate(game::AppDelegate::Outside{}).didEnterBackground();
    EXPECT_TRUE(analytics.queuedEvents().empty());
    EXPECT_EQ(notifications.observerCount(), 0u);
}

TEST_F(MivoSpriggleTest, OnlyHttpsAddressesWithAHostArePresented) {
    // No notification center is needed here, as the page tests call the facade directly.
    RecordingFacade facade(nullptr);
    const char* refused[] = {
        "http://example.com/parents",
        "javascript:alert(document.cookie)",
        "file:///home/someone/.config",
        "https://",
        "https:///no-host",
        "example.com/parents",
        "",
        "https://example.com/a b",
    };
    for (const char* url : refused) {
        // Cleared for each address, so the count below shows that every refusal logs exactly one
        // line.
        log.lines.clear();
        facade.openURL(url, true);
        EXPECT_EQ(log.lines.size(), 1u) << url;
        EXPECT_FALSE(facade.isShowingWebPage()) << url;
    }
    EXPECT_TRUE(facade.presented.empty());

    facade.openURL("https://example.com/parents?x=1", true);
    ASSERT_EQ(facade.presented.size(), 1u);
    EXPECT_EQ(facade.presented[0].url, "https://example.com/parents?x=1");
    EXPECT_TRUE(facade.presented[0].modal);
    EXPECT_EQ(facade.presented[0].prefix, "");
    EXPECT_TRUE(facade.isShowingWebPage());
}

TEST_F(MivoSpriggleTest, ASecondPageWaitsUntilTheFirstHasClosed) {
    RecordingFacade facade(nullptr);
    facade.openURL("https://example.com/one", true);
    log.lines.clear();
    // The second page is refused, not queued: after the first one closes it has to be opened again
    // by the caller.
    facade.openURL("https://example.com/two", true, "Promo");
    EXPECT_EQ(facade.presented.size(), 1u) << "the live page is not dropped";
    EXPECT_EQ(log.lines.size(), 1u);

    facade.webPageDidClose();
    EXPECT_FALSE(facade.isShowingWebPage());
    facade.openURL("https://example.com/two", true, "Promo");
    ASSERT_EQ(facade.presented.size(), 2u);
    EXPECT_EQ(facade.presented[1].prefix, "Promo");
}

TEST_F(MivoSpriggleTest, UntilTheWebViewExistsOpeningAndTheTileShowNothing) {
    // The debug switch is global and is turned off again at the end. The checks in between are all
    // EXPECT, which do not return early, so that last line is reached even when one fails.
    game::QKDebug::setEnabled(true);
    MivoSpriggle facade(nullptr);
    facade.openURL("https://example.com/parents", true);
    facade.showPromoTileWithURL("https://example.com/tile.png");
    facade.hidePromoTileAnimated(true);
    EXPECT_FALSE(facade.isShowingWebPage());
    // The request is logged once even though no page comes up, which shows the call got as far as
    // presenting.
    EXPECT_EQ(
        std::count(log.lines.begin(), log.lines.end(), "MivoSpriggle.Native -> Is modal? YES"), 1);
    game::QKDebug::setEnabled(false);
}

}  // namespace
