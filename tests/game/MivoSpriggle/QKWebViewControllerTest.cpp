/*
 * Drives the web page controller and its bridge through a headless view that stands in for the
 * browser. A test opens a page, then plays the page's part by sending handler calls, navigating,
 * failing the load or pressing close, and reads the effects from recorders for notifications,
 * analytics, defaults and outside opens. Between them the tests fix who may call the bridge, what
 * a call may do, when the parental gate comes first, and that closing happens once and takes a
 * waiting gate with it.
 */
#include "game/MivoSpriggle/QKWebViewController.h"

#include <gtest/gtest.h>

#include "game/MivoSpriggle/QKMixpanel.h"
#include "game/MivoSpriggle/QKParentalLock.h"
#include "game/MivoSpriggle/QKUnity.h"
#include "hosts/headless/HeadlessWebView.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/app/ApplicationNotifications.h"
#include "platform/app/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/gate/RecordingParentalLockView.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/VirtualRunLoop.h"
#include "tests/platform/Support.h"

namespace {

using game::QKUnity;
using game::QKWebViewBridge;
using game::QKWebViewController;
using hosts::HeadlessWebView;
using platform::Json;
using platform::QKWebLoadError;

// A bare host without a scheme, since it is compared with the host of the calling page; the page
// below lies on it.
constexpr const char* kMaker = "pages.maker.test";
constexpr const char* kPage = "https://pages.maker.test/parents";

using platform::RecordingParentalLockView;

class QKWebViewControllerTest : public ::testing::Test {
protected:
    QKWebViewControllerTest() {
        // Addresses that would leave the game are collected here instead, so a test can compare
        // exactly what got out and in which order.
        platform::Services::current().openExternally = [this](const std::string& url) {
            opened.push_back(url);
        };
        platform::Services::current().makeGateView = [] {
            return std::make_unique<RecordingParentalLockView>();
        };
        // Fixes the year the gate reckons with, so that the answer "1990" typed in later tests
        // passes whatever the date on the machine.
        game::QKParentalLock::setCurrentYearForTesting(2030);
        game::QKMixpanel::resetForTests();
        game::QKMixpanel::initializeMixpanelWithToken("token");
    }
    // The year and the analytics set-up are static and would carry over into the next test. The
    // outside-open hook captures this fixture, so it has to go before the fixture does.
    ~QKWebViewControllerTest() override {
        platform::Services::current().openExternally = nullptr;
        platform::Services::current().makeGateView = nullptr;
        game::QKParentalLock::setCurrentYearForTesting(std::nullopt);
        game::QKMixpanel::resetForTests();
    }

    // A controller showing the maker's page, loaded.
    std::unique_ptr<QKWebViewController> open(bool behindGate = true,
                                              const std::string& url = kPage, bool loaded = true) {
        // The controller takes ownership of the view, and the raw pointer is kept only to drive
        // it. It is valid as long as the controller returned here lives, and the next call to
        // open() points it at the new view.
        auto made = std::make_unique<HeadlessWebView>();
        view = made.get();
        auto controller =
            std::make_unique<QKWebViewController>(std::move(made), kMaker, behindGate);
        controller->setDeallocateBlock([this] { ++deallocations; });
        controller->openURL(url);
        // The bridge judges a call by the address of the main frame, so the frame is put on the
        // opened page by hand. Tests about foreign pages overwrite it afterwards.
        view->frameUrl = url;
        // With `loaded` false the load stays pending, which lets a test set the page's answers
        // first or make the load fail.
        if (loaded) view->finishLoad();
        return controller;
    }
    std::size_t posted(const char* name) const { return notifications.countOf(name); }
    int tracked(const std::string& event) const {
        int n = 0;
        for (const auto& call : analytics.calls)
            n += call.operation == "track" && call.name == event;
        return n;
    }
    // A missing value reads as an empty string, so tests can compare the result directly without
    // asking first whether anything is stored.
    std::string stored() const {
        return defaults.hasStoredValue(QKWebViewBridge::kPreferencesKey)
                   ? defaults.stringForKey(QKWebViewBridge::kPreferencesKey)
                   : "";
    }

    platform::testsupport::CapturedLog log;
    platform::VirtualRunLoop runLoop;
    platform::RecordingNotificationCenter notifications;
    platform::MemoryUserDefaults defaults;
    platform::RecordingAnalyticsClient analytics;
    // Declared after the recorders it points to, so it is torn down before them. The constructor
    // body relies on it being installed already, because it adds its hooks to the current
    // services.
    platform::ScopedServices services{[this] {
        platform::Services s;
        s.runLoop = &runLoop;
        s.notifications = &notifications;
        s.defaults = &defaults;
        s.analytics = &analytics;
        return s;
    }()};
    HeadlessWebView* view = nullptr;
    int deallocations = 0;
    std::vector<std::string> opened;
};

TEST_F(QKWebViewControllerTest, TheLoadedAddressCarriesTheInAppParameters) {
    struct Case {
        const char* url;
        const char* loaded;
    };
    // The parameters join an existing query with "&" or start one with "?", and they go in front
    // of the fragment: "p?x=1#top" keeps "x=1" first and "#top" last. Put after the "#", they
    // would belong to the fragment and not reach the server.
    const Case cases[] = {
        {"https://pages.maker.test/p",
         "https://pages.maker.test/p?showHomeButton=true&in_app=true&lang=en"},
        {"https://pages.maker.test/p?x=1#top",
         "https://pages.maker.test/p?x=1&showHomeButton=true&in_app=true&lang=en#top"},
    };
    for (const auto& c : cases) {
        auto controller = open(true, c.url);
        ASSERT_EQ(view->loads.size(), 1u);
        EXPECT_EQ(view->loads[0], c.loaded);
        EXPECT_TRUE(view->presented);
        EXPECT_FALSE(view->loadingIndicator) << "gone once loaded";
        EXPECT_EQ(view->background, "white") << "no container-wrap";
    }
    // The recorder keeps its posts across the loop, so two opened pages add up to two.
    EXPECT_EQ(posted(QKUnity::kInvokeOnWebViewWillAppear), 2u);
}

TEST_F(QKWebViewControllerTest, TheBackgroundComesFromThePageOrIsWhite) {
    struct Case {
        std::optional<std::string> answer;
        const char* background;
    };
    const Case cases[] = {
        {"rgb(10, 20, 30)", "rgb(10, 20, 30)"},
        {"", "white"},
        {std::nullopt, "white"},
    };
    for (const auto& c : cases) {
        // The load is held back because the page is asked for its background when the load
        // finishes; an answer set after that would come too late.
        auto controller = open(true, kPage, false);
        view->pageBackground = c.answer;
        view->finishLoad();
        EXPECT_EQ(view->background, c.background);
    }
}

TEST_F(QKWebViewControllerTest, TheNavigationRule) {
    struct Case {
        const char* url;
        bool tapped;
        bool loads;
        bool customLink;
    };
    const Case cases[] = {
        {"https://elsewhere.test/x", true, true, false},
        {"http://elsewhere.test/x", true, true, false},
        {"HTTPS://pages.maker.test/y", true, true, false},
        {"https://elsewhere.test/redirected", false, true, false},  // not a tapped link
        {"otherapp://open?item=3", false, true, false},
        {"otherapp://open?item=3", true, false, true},
        {"mailto:parents@maker.test", true, false, true},
        {"javascript:alert(1)", true, false, true},
    };
    for (const auto& c : cases) {
        // Posts pile up across the rounds, so they are cleared to let the count below be 0 or 1
        // for this case alone.
        notifications.posted.clear();
        deallocations = 0;
        auto controller = open();
        EXPECT_EQ(view->navigate(c.url, c.tapped), c.loads) << c.url;
        EXPECT_EQ(posted(QKUnity::kOnWebViewCustomLink), c.customLink ? 1u : 0u) << c.url;
        EXPECT_EQ(controller->isClosed(), c.customLink) << c.url;
        EXPECT_TRUE(opened.empty()) << "a custom link never leaves the game";
    }
}

TEST_F(QKWebViewControllerTest, ClosingRunsOnceWhicheverWayAsksFirst) {
    // The close button wins here, and the four requests after it (the page's own action, a direct
    // call, the app resigning active and a late load failure) must find the page closed and add
    // nothing. A second run would post the disappearance twice and call the deallocate block
    // again.
    auto controller = open();
    view->pressClose();
    view->send("handleAction", R"({"action":"closeAction"})");
    controller->closeWebView();
    notifications.post(platform::kApplicationWillResignActiveNotification);
    view->failLoad(platform::QKWebLoadError::Kind::Other, "late");
    EXPECT_EQ(posted(QKUnity::kInvokeOnWebViewDidDisappear), 1u);
    EXPECT_EQ(deallocations, 1);
    EXPECT_EQ(view->dismissals, 1);
    EXPECT_TRUE(view->alerts.empty()) << "a closed page shows no alert";
    // An empty list of answers means that no handler ran; an open page gets "true" for the same
    // call. Later tests use this to tell a refused call from a heard one.
    EXPECT_TRUE(view->send("isNativeAvailable", "null").empty()) << "a closed page is not heard";
}

TEST_F(QKWebViewControllerTest, LoadErrorsAlertOnlyForRealFailures) {
    struct Case {
        platform::QKWebLoadError::Kind kind;
        bool alert;
    };
    // A cancelled or refused load still counts as an error and stops the indicator, but the user
    // is told nothing. Only the remaining kind raises an alert.
    const Case cases[] = {{platform::QKWebLoadError::Kind::Cancelled, false},
                          {platform::QKWebLoadError::Kind::Refused, false},
                          {platform::QKWebLoadError::Kind::Other, true}};
    for (const auto& c : cases) {
        auto controller = open(true, kPage, false);
        EXPECT_TRUE(view->loadingIndicator);
        view->failLoad(c.kind, "The server could not be found.");
        EXPECT_TRUE(controller->errorWhenLoading());
        EXPECT_FALSE(view->loadingIndicator);
        if (!c.alert) {
            EXPECT_TRUE(view->alerts.empty());
            continue;
        }
        // The view records an alert as title, message and button joined by "|", so this one line
        // checks the three texts together.
        EXPECT_EQ(view->alerts,
                  std::vector<std::string>{"Oh no!|The server could not be found.|OK"});
        EXPECT_FALSE(controller->isClosed());
        view->dismissAlert();
        EXPECT_TRUE(controller->isClosed()) << "dismissing the alert closes the page";
    }
}

TEST_F(QKWebViewControllerTest, ResigningActiveClosesThePageUnlessItHasAHomeButton) {
    {
        auto controller = open();
        notifications.post(platform::kApplicationWillResignActiveNotification);
        EXPECT_TRUE(controller->isClosed());
    }
    {
        auto controller = open();
        // This call is more than a check: by asking, the page declares that it has a home button,
        // and the controller remembers it. Without the call, the notification below would close
        // the page as it does in the block above.
        EXPECT_EQ(view->send("homeButtonIsAvailable", "null"), std::vector<std::string>{"true"});
        notifications.post(platform::kApplicationWillResignActiveNotification);
        EXPECT_FALSE(controller->isClosed());
    }
}

TEST_F(QKWebViewControllerTest, EachHandlerAnswersInOrder) {
    using Answers = std::vector<std::string>;
    struct Case {
        const char* handler;
        const char* data;
        Answers answers;
    };
    // One controller serves the whole table, so the order of the rows counts: the close action has
    // to be last, because a closed page gets no answers. An action object is answered twice, first
    // by its action or "Invalid action" and then by the general callback answer. Data that is not
    // an object, or not JSON, gets the callback answer alone.
    const Case cases[] = {
        {"isNativeAvailable", "null", {"true"}},
        {"overlayDidAppear", "null", {"true"}},
        {"overlayDidDisappear", "null", {"true"}},
        {"loadUrl", R"("https://pages.maker.test/next")", {"Response from loadUrl"}},
        {"getPreferences", "null", {""}},
        {"handleAction",
         R"({"action":"eventAction"})",
         {"Response from eventAction", QKWebViewBridge::kCallbackAnswer}},
        {"handleAction",
         R"({"action":"videoAction"})",
         {"Response from videoAction", QKWebViewBridge::kCallbackAnswer}},
        {"handleAction",
         R"({"action":"linkAction"})",
         {"Response from linkAction", QKWebViewBridge::kCallbackAnswer}},
        {"handleAction",
         R"({"action":"storeAction"})",
         {"Response from storeAction", QKWebViewBridge::kCallbackAnswer}},
        {"handleAction",
         R"({"action":"flyAction"})",
         {"Invalid action", QKWebViewBridge::kCallbackAnswer}},
        {"handleAction", R"({"action":7})", {"Invalid action", QKWebViewBridge::kCallbackAnswer}},
        {"handleAction",
         R"({"web_url":"https://x.test"})",
         {"Invalid action", QKWebViewBridge::kCallbackAnswer}},
        {"handleAction", R"([1,2])", {QKWebViewBridge::kCallbackAnswer}},
        {"handleAction", R"("closeAction")", {QKWebViewBridge::kCallbackAnswer}},
        {"handleAction", "not json", {QKWebViewBridge::kCallbackAnswer}},
        {"handleAction",
         R"({"action":"closeAction"})",
         {"Response from closeAction", QKWebViewBridge::kCallbackAnswer}},
    };
    auto controller = open();
    for (const auto& c : cases) {
        EXPECT_EQ(view->send(c.handler, c.data), c.answers) << c.handler << " " << c.data;
    }
    EXPECT_TRUE(controller->isClosed()) << "the last one closed the page";
    // The table switches scrolling off with the overlay's appearance and on again with its
    // disappearance; this looks at the state after both.
    EXPECT_TRUE(view->scrollEnabled) << "overlays switch scrolling off and on again";
    EXPECT_EQ(view->loads.back(), "https://pages.maker.test/next") << "in place, no parameters";
}

TEST_F(QKWebViewControllerTest, TheEventPartRecordsOnlyWellFormedEvents) {
    struct Case {
        const char* action;
        int plain, withProperties;
    };
    // An event needs a string name, and its properties, if present, must be an object. Properties
    // of the wrong type drop the whole event instead of recording it without them, hence 0 and 0
    // for the list [1].
    const Case cases[] = {
        {R"({"action":"eventAction","analytics":{"event_name":"Page Seen"}})", 1, 0},
        {R"({"action":"eventAction","analytics":{"event_name":"Page Seen","event_properties":{"a":1}}})",
         0, 1},
        {R"({"action":"eventAction","analytics":{"event_name":"Page Seen","event_properties":[1]}})",
         0, 0},
        {R"({"action":"eventAction","analytics":{"event_properties":{"a":1}}})", 0, 0},
        {R"({"action":"eventAction","analytics":"Page Seen"})", 0, 0},
        {R"({"action":"eventAction","analytics":{"event_name":42}})", 0, 0},
        // Without "store_url" a store action goes on as a link action: the event twice.
        {R"({"action":"storeAction","analytics":{"event_name":"Page Seen"}})", 2, 0},
    };
    auto controller = open();
    for (const auto& c : cases) {
        analytics.calls.clear();
        view->send("handleAction", c.action);
        int plain = 0, withProperties = 0;
        for (const auto& call : analytics.calls) {
            // Calls of another kind or name are left out of the count. The only property the table
            // uses is "a", so its presence is enough to sort an event into one of the two
            // counters.
            if (call.operation != "track" || call.name != "Page Seen") continue;
            (call.properties.contains("a") ? withProperties : plain)++;
        }
        EXPECT_EQ(plain, c.plain) << c.action;
        EXPECT_EQ(withProperties, c.withProperties) << c.action;
    }
}

TEST_F(QKWebViewControllerTest, PreferencesMergeShallowlyAndAreCapped) {
    struct Case {
        const char* before;  // the stored JSON, or none
        const char* saved;   // "save_to_preferences"
        const char* after;
    };
    // The merge replaces whole top-level values and does not look inside them: {"x":1,"y":2} under
    // "a" becomes {"x":3}, and "y" is lost. Keys that the page does not mention stay, like "b" in
    // the second row.
    const Case cases[] = {
        {nullptr, R"({"a":1})", R"({"a":1})"},
        {R"({"a":0,"b":2})", R"({"a":1})", R"({"a":1,"b":2})"},
        {R"({"a":{"x":1,"y":2}})", R"({"a":{"x":3}})", R"({"a":{"x":3}})"},
        {R"([1,2])", R"({"a":1})", R"({"a":1})"},  // not an object: counts as none
        {R"({"a":0})", R"([1])", R"({"a":0})"},    // not an object: nothing saved
        {R"({"a":0})", R"("text")", R"({"a":0})"},
    };
    auto controller = open();
    for (const auto& c : cases) {
        if (c.before) {
            // Preferences are stored as the Base64 of their JSON text, so a starting value has to
            // be encoded the same way to be read at all.
            defaults.setString(QKWebViewBridge::kPreferencesKey,
                               QKWebViewBridge::base64Encode(c.before));
        } else {
            defaults.removeObject(QKWebViewBridge::kPreferencesKey);
        }
        // The saved value is spliced in as raw JSON, not as a quoted string, which lets the table
        // pass a list or a text where an object is expected.
        view->send(
            "handleAction",
            std::string(R"({"action":"eventAction","save_to_preferences":)") + c.saved + "}");
        EXPECT_EQ(stored(), QKWebViewBridge::base64Encode(c.after)) << c.saved;
        EXPECT_EQ(view->send("getPreferences", "null"), std::vector<std::string>{c.after});
    }
    // The close action saves before it closes, as the page asked.
    defaults.setString(QKWebViewBridge::kPreferencesKey,
                       QKWebViewBridge::base64Encode(R"({"a":0,"b":2})"));
    view->send("handleAction", R"({"action":"closeAction","save_to_preferences":{"a":1}})");
    // The expected text is the Base64 of {"a":1,"b":2}, written out so that this check does not
    // depend on the encoder under test. It shows that the merge ran, since "b" is still there,
    // even though the same call closed the page.
    EXPECT_EQ(stored(), "eyJhIjoxLCJiIjoyfQ==");
    EXPECT_TRUE(controller->isClosed());

    auto again = open();
    // The value alone is as long as the cap, so the key, quotes and braces around it push the
    // stored JSON over the limit.
    const std::string big(QKWebViewBridge::kMaxPreferencesBytes, 'x');
    view->send("handleAction",
               R"({"action":"eventAction","save_to_preferences":{"big":")" + big + R"("}})");
    EXPECT_EQ(stored(), "eyJhIjoxLCJiIjoyfQ==") << "too large: the old ones stay";
    // Stored text that cannot be decoded or parsed reads as no preferences, and the page gets an
    // empty answer instead of an error. The last entry has ten characters, not a multiple of four,
    // so missing padding is enough to refuse it.
    for (const char* broken : {"!!!!", "eyJhIjox", "e===", "/w==", "eyJhIjoxfQ"}) {
        defaults.setString(QKWebViewBridge::kPreferencesKey, broken);
        EXPECT_EQ(view->send("getPreferences", "null"), std::vector<std::string>{""}) << broken;
    }
}

TEST_F(QKWebViewControllerTest, AnswersReachThePageUnchanged) {
    auto controller = open();
    // Quotes, a backslash, a closing script tag and the line separator U+2028 are the characters
    // that could end or alter a script if an answer were pasted into it unescaped.
    const std::string tricky =
        "say \"hi\" and 'bye' </script><script>alert(1)</script> \\ \xe2\x80\xa8 end";
    view->send("handleAction", R"({"action":"eventAction","save_to_preferences":{"note":)" +
                                   Json(tricky).dump() + "}}");
    const auto answers = view->send("getPreferences", "null");
    ASSERT_EQ(answers.size(), 1u);
    // The answer is parsed before it is compared, because the same text may be escaped in more
    // than one way; what has to survive is the value, not its spelling.
    const auto parsed = platform::parseJson(answers[0]);
    ASSERT_TRUE(parsed) << answers[0];
    EXPECT_EQ((*parsed)["note"].get<std::string>(), tricky);
}

TEST_F(QKWebViewControllerTest, LinksLeaveOnlyAsWebAddressesAndBehindTheGate) {
    struct Case {
        const char* action;
        std::vector<std::string> opened;
    };
    // A store address goes before a web address, and a store action without one falls back to the
    // web address. An address with a scheme other than the web's, or a value that is not a string,
    // opens nothing.
    const Case cases[] = {
        {R"({"action":"linkAction","web_url":"https://shop.test/a"})", {"https://shop.test/a"}},
        {R"({"action":"storeAction","store_url":"https://store.test/app","web_url":"https://shop.test/a"})",
         {"https://store.test/app"}},
        {R"({"action":"storeAction","web_url":"https://shop.test/a"})", {"https://shop.test/a"}},
        {R"({"action":"linkAction","web_url":"file:///etc/passwd"})", {}},
        {R"({"action":"linkAction","web_url":"otherapp://x"})", {}},
        {R"({"action":"linkAction","web_url":42})", {}},
        {R"({"action":"linkAction","web_url":{"href":"https://shop.test"}})", {}},
        {R"({"action":"storeAction","store_url":["https://store.test"]})", {}},
    };
    for (const auto& c : cases) {
        opened.clear();
        // These pages count as opened behind the gate, so a link leaves at once and no second gate
        // comes up.
        auto controller = open(true);
        view->send("handleAction", c.action);
        EXPECT_EQ(opened, c.opened) << c.action;
    }
    // Page values of the wrong type do nothing.
    {
        auto controller = open(true);
        view->send("loadUrl", "42");
        view->send("loadUrl", R"({"url":"https://x.test"})");
        view->send("loadUrl", R"js("javascript:alert(1)")js");
        view->send("loadUrlExternal", "[1]");
        // The one load is the page's own opening; none of the three loadUrl calls added another.
        EXPECT_EQ(view->loads.size(), 1u);
        EXPECT_TRUE(opened.empty());
    }
    // The promoted page was not opened behind the gate: the gate comes first.
    opened.clear();
    auto controller = open(false);
    view->send("loadUrlExternal", R"("https://shop.test/b")");
    EXPECT_TRUE(opened.empty());
    ASSERT_TRUE(game::QKParentalLock::shown());
    // The recording gate view keeps its handlers and text in static members, which is how the test
    // works a card that it does not own. Touching outside dismisses the gate as failed.
    RecordingParentalLockView::handlers.touchOutside();
    EXPECT_TRUE(opened.empty()) << "a failed gate opens nothing";
    view->send("loadUrlExternal", R"("https://shop.test/b")");
    // The text has to be in place before enter is called, because the gate reads it at that
    // moment.
    RecordingParentalLockView::text = "1990";
    RecordingParentalLockView::handlers.enter();
    EXPECT_EQ(opened, std::vector<std::string>{"https://shop.test/b"});
}

TEST_F(QKWebViewControllerTest, OnlyTheMakersHttpsPagesReachTheBridge) {
    const char* pages[] = {
        "https://elsewhere.test/parents",       // another host
        "http://pages.maker.test/parents",      // plain http
        "https://pages.maker.test.evil.test/",  // a longer host
        "https://pages.maker.test:8443/",       // another port
        "https://pages.maker.test./x",          // a host written another way
        "https://user@elsewhere.test/",
        "",  // nothing loaded yet
    };
    for (const char* page : pages) {
        analytics.calls.clear();
        opened.clear();
        defaults.removeObject(QKWebViewBridge::kPreferencesKey);
        auto controller = open(true);
        view->frameUrl = page;
        // One call asks for a link, an event and a save at once, so that a refusal can be checked
        // on each effect below and not only on the missing answer.
        EXPECT_TRUE(
            view->send(
                    "handleAction",
                    R"({"action":"linkAction","web_url":"https://shop.test","analytics":{"event_name":"E"},"save_to_preferences":{"a":1}})")
                .empty())
            << page;
        EXPECT_TRUE(view->send("getPreferences", "null").empty()) << page;
        view->send("handleAction", R"({"action":"closeAction"})");
        EXPECT_FALSE(controller->isClosed()) << page;
        EXPECT_TRUE(opened.empty()) << page;
        EXPECT_EQ(stored(), "") << page;
        EXPECT_EQ(tracked("E"), 0) << page;
    }
    // Host names ignore case and 443 is the default port of https, so both addresses are the
    // maker's origin written differently.
    for (const char* page : {"https://pages.maker.test/x", "https://PAGES.maker.test:443/x"}) {
        auto controller = open(true);
        view->frameUrl = page;
        EXPECT_EQ(view->send("isNativeAvailable", "null"), std::vector<std::string>{"true"})
            << page;
    }
}

// Each call carries the origin of the document that sent it: a foreign document's calls act
// on nothing, even when they arrive after the main frame has moved on to the maker's page (a
// foreign page firing calls while it navigates there), and a maker's call that arrives once
// the main frame has left for elsewhere acts on nothing either.
TEST_F(QKWebViewControllerTest, ACallActsOnlyWhenItsSenderAndTheMainFrameAreBothTheMakers) {
    struct Case {
        const char* sender;
        const char* mainFrame;
        bool heard;
    };
    // Most rows pair a foreign sender with the maker's page in the main frame; one has the maker
    // as sender while the frame is elsewhere. Both have to match, so either mismatch alone
    // silences the call.
    const Case cases[] = {
        {"https://elsewhere.test", kPage, false},
        {"null", kPage, false},  // a sandboxed or data: document
        {"http://pages.maker.test", kPage, false},
        {"https://pages.maker.test:8443", kPage, false},
        {"https://pages.maker.test.evil.test", kPage, false},
        {"https://pages.maker.test", "https://elsewhere.test/", false},
        {"https://pages.maker.test", kPage, true},
        {"https://PAGES.maker.test:443", kPage, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sender) + " in " + c.mainFrame);
        analytics.calls.clear();
        opened.clear();
        defaults.removeObject(QKWebViewBridge::kPreferencesKey);
        auto controller = open(true);
        view->frameUrl = c.mainFrame;
        const std::string sender = c.sender;
        const auto answers = view->send(
            "handleAction",
            R"({"action":"linkAction","web_url":"https://shop.test","analytics":{"event_name":"E"},"save_to_preferences":{"a":1}})",
            sender);
        // The close action goes second on purpose: once it is heard the page is closed, and a call
        // after it would be refused for that reason instead of its origin.
        view->send("handleAction", R"({"action":"closeAction"})", sender);
        EXPECT_EQ(!answers.empty(), c.heard);
        EXPECT_EQ(controller->isClosed(), c.heard);
        EXPECT_EQ(opened.size(), c.heard ? 1u : 0u);
        EXPECT_EQ(stored().empty(), !c.heard);
        EXPECT_EQ(tracked("E"), c.heard ? 1 : 0);
    }
}

// A call's data is refused past the bridge's limit, whoever sends it; up to it, it is heard.
TEST_F(QKWebViewControllerTest, ACallLongerThanTheLimitIsRefused) {
    const std::size_t limit = QKWebViewBridge::kMaxMessageBytes;
    // The filler is what remains of `size` after the 55 characters of head and tail, so 100 bytes
    // would hold 45 times "x". A size below 55 would wrap around, as the subtraction is unsigned;
    // the sizes used here have to stay above it.
    auto dataOf = [](std::size_t size) {
        // {"action":"eventAction","save_to_preferences":{"p":"xxx..."}} of exactly `size` bytes.
        const std::string head = R"({"action":"eventAction","save_to_preferences":{"p":")";
        const std::string tail = R"("}})";
        return head + std::string(size - head.size() - tail.size(), 'x') + tail;
    };
    const struct {
        std::size_t size;
        bool heard;
    } cases[] = {{limit, true}, {limit + 1, false}, {20 * limit, false}};
    // The sizes on both sides of the limit show that the limit itself is still allowed. Being
    // heard is judged by the two answers of an event action, not by what was stored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        defaults.removeObject(QKWebViewBridge::kPreferencesKey);
        auto controller = open(true);
        EXPECT_EQ(view->send("handleAction", dataOf(c.size)).size(), c.heard ? 2u : 0u);
        EXPECT_EQ(view->send("isNativeAvailable", "null"), std::vector<std::string>{"true"})
            << "the bridge still answers after a refused call";
    }
}

// A page that asks again and again to open addresses outside gets one gate at a time, and that
// gate goes with the page: nothing opens after the page has closed.
TEST_F(QKWebViewControllerTest, OneOutsideOpenWaitsAtATimeAndEndsWithThePage) {
    int gatesMade = 0;
    // Replaces the fixture's gate factory with one that counts, since the number of cards made
    // shows whether later requests were dropped or each got a gate.
    platform::Services::current().makeGateView = [&gatesMade] {
        ++gatesMade;
        return std::make_unique<RecordingParentalLockView>();
    };
    auto controller = open(false);
    // The first request raises the gate and the other 299 arrive while it is up. They are dropped,
    // not queued: answering the gate below opens address 0 and nothing else.
    for (int i = 0; i < 300; ++i) {
        view->send("loadUrlExternal", "\"https://shop.test/" + std::to_string(i) + "\"");
    }
    EXPECT_EQ(gatesMade, 1);
    EXPECT_TRUE(controller->outsideOpenPending());
    auto gate = game::QKParentalLock::shown();
    ASSERT_TRUE(gate);

    // A gate that is answered makes way for the next address.
    RecordingParentalLockView::text = "1990";
    RecordingParentalLockView::handlers.enter();
    EXPECT_EQ(opened, std::vector<std::string>{"https://shop.test/0"});
    view->send("loadUrlExternal", R"("https://shop.test/next")");
    EXPECT_EQ(gatesMade, 2);

    // The gate for the second address is still up at this point. Closing the page has to take it
    // down and forget the address, or a later answer would open a link for a page that is gone.
    view->pressClose();
    EXPECT_FALSE(game::QKParentalLock::shown()) << "the gate went with the page";
    EXPECT_FALSE(controller->outsideOpenPending());
    EXPECT_FALSE(RecordingParentalLockView::handlers.enter) << "its card is off the screen";
    EXPECT_EQ(opened, std::vector<std::string>{"https://shop.test/0"});

    // Freed while its gate is up: the gate goes too.
    {
        // Nothing closes this page; the controller is simply destroyed at the end of the block, so
        // its destruction alone has to remove the gate.
        auto another = open(false);
        view->send("loadUrlExternal", R"("https://shop.test/x")");
        ASSERT_TRUE(game::QKParentalLock::shown());
    }
    EXPECT_FALSE(game::QKParentalLock::shown());
}

}  // namespace
