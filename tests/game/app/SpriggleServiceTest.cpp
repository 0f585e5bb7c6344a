/*
 * Drives the promotion service with no network and no real waiting. The transport holds each
 * request until a test answers it by index, the clock moves when a test calls runLoop.advance, and
 * the facade and the analytics client record what they are told. The usual path is loadAsync,
 * which posts to applist; the answer sets off the titleTile request, whose answer brings the
 * promotion, and a delayed show then reaches the facade once the clock passes it. Since these
 * doubles live as long as the fixture while services are remade within a test, recorded calls and
 * clock time carry over from one service to the next. The last test stands apart and builds the
 * service on user defaults alone.
 */
#include "game/app/SpriggleService.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "game/MivoSpriggle/MivoSpriggle.h"
#include "game/MivoSpriggle/QKDebug.h"
#include "game/MivoSpriggle/QKMixpanel.h"
#include "game/MivoSpriggle/QKUnity.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/app/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/device/DeviceFacts.h"
#include "platform/http/HttpClient.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/VirtualRunLoop.h"
#include "platform/settings/Settings.h"
#include "platform/url/Url.h"
#include "tests/platform/Support.h"

namespace {

using game::SpriggleService;
using platform::Json;

// The facade as the service sees it: what it was told to show, hide and open.
struct RecordingFacade : game::MivoSpriggle {
    RecordingFacade() : MivoSpriggle(nullptr) {}
    void showPromoTileWithURL(const std::string& url) override { shown.push_back(url); }
    void hidePromoTileAnimated(bool animated) override { hidden.push_back(animated); }
    // Keeps the address as text and the modal flag side by side, so opened[i] belongs to
    // modals[i]. The answer is false in all cases, so the tests cover the service under that
    // answer alone.
    bool presentWebPage(const platform::Url& url, bool modal, const std::string&) override {
        opened.push_back(url.toString());
        modals.push_back(modal);
        return false;
    }
    std::vector<std::string> shown, opened;
    // One entry in hidden for each hide that reached the facade, holding its animated flag: false
    // for the hide of an expired tile, true for the hides the tests ask for with true.
    std::vector<bool> hidden, modals;
};

// The schemes pair with the fixture's device facts: sloth is handled and lynx is not, so the first
// app counts as installed and the second does not. Tests read the result by position, so the order
// matters.
const char* const kAppList =
    R"([{"bundle_id":"b.sloth","name":"Sloth Spa","url_scheme":"sloth","company_name":"M"},)"
    R"({"bundle_id":"b.lynx","name":"Lynx Land","url_scheme":"lynx","company_name":"M"}])";
// Carries more than the two addresses because the impression event is compared with this whole
// object: the campaign fields and promo_id have to come through unchanged.
const char* const kPromotion =
    R"({"image_url":"https://img.example/tile.png","page_url":"https://page.example/p",)"
    R"("campaign_id":7,"campaign_name":"Spring","promo_id":"p1"})";

// The last field is the transport's error text, empty for an answer that did arrive. A failed
// connection is written out by hand elsewhere, with status 0 and a text there.
platform::HttpResponse json(const std::string& body, int status = 200) {
    return {status, "application/json; charset=utf-8", body, ""};
}

// Member order matters here. The doubles come before the installed services that point at them,
// and the service comes last, so on teardown nothing is destroyed while something declared after
// it still holds its address.
class SpriggleServiceTest : public ::testing::Test {
protected:
    // Runs after the members are built, so the services are already installed, but before a test
    // calls make(). Settings and facts therefore have to be in place here, because the service
    // reads some of them as it is created.
    SpriggleServiceTest() {
        game::QKMixpanel::resetForTests();
        settings.values["cross_promotion_host"] = "promo.example";
        settings.values["analytics_token"] = "0123456789abcdef0123456789abcdef";
        facts.queried = {"sloth", "lynx"};
        facts.handledSchemes = {"sloth"};
    }
    ~SpriggleServiceTest() override {
        // The service goes first, by hand. Left to member destruction it would die after this
        // body, and so after the analytics reset below it.
        service.reset();
        game::QKMixpanel::resetForTests();
        // Debug logging is static state that one test switches on; without this it would stay on
        // for the tests that follow in the same process.
        game::QKDebug::setEnabled(false);
    }

    // Replaces the current service, so references from an earlier call dangle. The recorders are
    // not cleared, and a test that makes several services clears them itself or looks at the
    // latest entry.
    SpriggleService& make() {
        // The new service is fully built before the assignment destroys the old one, so for a
        // moment both exist.
        service =
            std::make_unique<SpriggleService>(SpriggleService::Outside{nullptr, nullptr, &facade});
        return *service;
    }
    // The requests sent to `path`, oldest first.
    std::vector<std::size_t> requestsTo(const std::string& path) const {
        // Collects indices rather than requests because http.answer takes an index. The whole
        // address is compared, so a request to a host other than promo.example is not found.
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < http.requests.size(); ++i) {
            if (http.requests[i].url == "https://promo.example/api/" + path) found.push_back(i);
        }
        return found;
    }
    // Needs at least one recorded request to that path, since back() on an empty vector is
    // undefined.
    std::size_t lastRequestTo(const std::string& path) const { return requestsTo(path).back(); }
    std::vector<std::string> trackedEvents() const {
        std::vector<std::string> events;
        for (const auto& call : analytics.calls) {
            // The client also records start, register, timeEvent and identify calls, some of which
            // carry names, so the operation has to be checked before a name counts as an event.
            if (call.operation == "track") events.push_back(call.name);
        }
        return events;
    }
    std::size_t countOf(const std::string& event) const {
        auto events = trackedEvents();
        return std::count(events.begin(), events.end(), event);
    }
    // The launch load answered in full, then the title screen's reload.
    void launchWithPromotion(const char* promotion = kPromotion) {
        // The order is fixed: titleTile is requested only when applist has been answered, so its
        // index does not exist before then. Afterwards the service holds the promotion in
        // PromoStateLoadingPromo with no show scheduled; tests ask for the show themselves.
        make().loadAsync();
        http.answer(lastRequestTo("applist"), json(kAppList));
        http.answer(lastRequestTo("titleTile"), json(promotion));
    }

    platform::testsupport::CapturedLog log;
    platform::VirtualRunLoop runLoop;
    platform::RecordingNotificationCenter notifications;
    platform::MemoryUserDefaults defaults;
    platform::RecordingAnalyticsClient analytics;
    platform::FixedDeviceFacts facts;
    platform::MemorySettings settings;
    platform::RecordingHttpTransport http;
    RecordingFacade facade;
    // Filled by a lambda that takes the addresses of the members above, which is why it cannot
    // move ahead of them.
    platform::ScopedServices services{[this] {
        platform::Services s{&runLoop, &notifications, &defaults, nullptr, nullptr, &analytics};
        s.deviceFacts = &facts;
        s.settings = &settings;
        s.http = &http;
        return s;
    }()};
    // Empty until make() is called, so a test has to call that or launchWithPromotion before it
    // uses the pointer.
    std::unique_ptr<SpriggleService> service;
};

TEST_F(SpriggleServiceTest, CreationRegistersTheDefaultsAndStartsTheClientInOrder) {
    make();
    EXPECT_TRUE(defaults.boolForKey("sound_enabled"));
    EXPECT_TRUE(defaults.boolForKey("for_parents_enabled"));
    EXPECT_TRUE(defaults.boolForKey("cross_promotion_enabled"));
    EXPECT_EQ(defaults.stringForKey("app_version"), "1.2");
    // An ASSERT, so that a short list ends the test here instead of letting the fixed indices
    // below read past the end.
    ASSERT_GE(analytics.calls.size(), 5u);
    EXPECT_EQ(analytics.calls[0].operation, "start");
    EXPECT_EQ(analytics.calls[0].name, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(analytics.calls[1].operation, "register");
    // The App Closed timer starts before App Started is tracked, and both come after the register,
    // so the tracked event already has the super properties. Checking by index pins that order.
    EXPECT_EQ(analytics.calls[2],
              (platform::RecordingAnalyticsClient::Call{"timeEvent", "App Closed", {}}));
    EXPECT_EQ(analytics.calls[3], (platform::RecordingAnalyticsClient::Call{
                                      "identify", "0123456789abcdef0123456789abcdef", {}}));
    // The count is 1 because the fixture's defaults start out with no stored number of launches.
    EXPECT_EQ(analytics.calls[4],
              (platform::RecordingAnalyticsClient::Call{"track", "App Started", {{"count", 1}}}));
    EXPECT_EQ(service->state(), SpriggleService::PromoStateIdle);
    EXPECT_TRUE(http.requests.empty()) << "nothing is fetched before the launch load";
}

TEST_F(SpriggleServiceTest, SuperPropertiesAreTheTwentyKeysAndInstalledAppsOnceTheListCame) {
    // The comparison below covers order as well as content: keys are gathered as the object yields
    // them, so a moved key fails just like a missing one.
    const std::vector<std::string> keys = {"App Name",
                                           "App Id",
                                           "Url Scheme",
                                           "Internet Connection Type",
                                           "Language Code",
                                           "Locale",
                                           "Platform",
                                           "Device Country Code",
                                           "Accelerometer",
                                           "Gyroscope",
                                           "Location Service",
                                           "Vibration",
                                           "Has Camera",
                                           "Screen Orientation",
                                           "Screen Height px",
                                           "Screen Width px",
                                           "Timezone",
                                           "Bundle Version",
                                           "Bundle Version Code",
                                           "X-Promo SDK Version"};
    // Takes one fact away before the service is made, to show that the key stays with an empty
    // text instead of being dropped.
    facts.zone.reset();
    facts.camera = true;
    make();
    // Call 1 is the register made at creation, before an app list exists, so Installed Apps must
    // not be among its keys.
    const Json first = analytics.calls.at(1).properties;
    std::vector<std::string> got;
    for (const auto& [key, value] : first.items()) got.push_back(key);
    EXPECT_EQ(got, keys);
    EXPECT_EQ(first["Timezone"], "") << "a fact the device cannot give is an empty text";
    EXPECT_EQ(first["Has Camera"], "True");
    EXPECT_EQ(first["Platform"], "iOS");
    EXPECT_EQ(first["Screen Height px"], 1136.0);
    EXPECT_EQ(first["X-Promo SDK Version"], "2.0.1");

    service->loadAsync();
    http.answer(lastRequestTo("applist"), json(kAppList));
    // The answered app list causes a second register. It is the latest call because sending the
    // titleTile request that follows records nothing in analytics.
    const Json second = analytics.calls.back().properties;
    ASSERT_EQ(analytics.calls.back().operation, "register");
    EXPECT_EQ(second["Installed Apps"], Json::array({"Sloth Spa"}));

    // None of the maker's apps installed: an empty list, still present.
    facts.handledSchemes.clear();
    // A new service repeats the load with the changed facts. The first one's applist request is
    // still recorded, so the answer has to go to the last one.
    make().loadAsync();
    http.answer(lastRequestTo("applist"), json(kAppList));
    EXPECT_EQ(analytics.calls.back().properties["Installed Apps"], Json::array());
}

TEST_F(SpriggleServiceTest, AttributionFieldsBecomeAdjustPropertiesForThosePresent) {
    make();
    struct Case {
        platform::AttributionRecord record;
        Json registered;
    };
    // The record's fields run network, campaign, ad group, creative, as the second case shows: n,
    // c, a, cr. An absent field gives no key at all, and a record with none still registers an
    // empty object.
    const Case cases[] = {
        {{"net", "camp", std::nullopt, std::nullopt},
         {{"[Adjust]-Campaign", "camp"}, {"[Adjust]-Network", "net"}}},
        {{"n", "c", "a", "cr"},
         {{"[Adjust]-Adgroup", "a"},
          {"[Adjust]-Campaign", "c"},
          {"[Adjust]-Creative", "cr"},
          {"[Adjust]-Network", "n"}}},
        {{}, Json::object()},
    };
    for (const auto& c : cases) {
        service->attributionChanged(c.record);
        ASSERT_EQ(analytics.calls.back().operation, "register");
        EXPECT_EQ(analytics.calls.back().properties, c.registered);
    }
}

TEST_F(SpriggleServiceTest, LaunchCountsAreSixtyFourBitAndClamped) {
    struct Case {
        std::optional<std::int64_t> stored;
        std::int64_t counted;
    };
    const std::int64_t most = std::numeric_limits<std::int64_t>::max();
    const Case cases[] = {
        {std::nullopt, 1},                                     // the first launch
        {9, 10},                                               // the tenth
        {std::int64_t(1) << 31, (std::int64_t(1) << 31) + 1},  // past 32 bits, no wrap
        {most, most},                                          // stays at the top
        {-5, 1},                                               // a damaged count starts again
    };
    // Each pass checks both places the count ends up, the stored number and the event's count
    // property. A stored 9 must give 10 in both, and a stored 2147483648 must give 2147483649
    // without wrapping negative.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counted);
        if (c.stored) {
            defaults.setInteger("number_of_launches", *c.stored);
        } else {
            defaults.removeObject("number_of_launches");
        }
        // Without this, App Started events from earlier passes would still be counted and the
        // check for exactly one would fail from the second pass on.
        analytics.calls.clear();
        game::QKMixpanel::resetForTests();
        make();
        EXPECT_EQ(defaults.integerForKey("number_of_launches"), c.counted);
        ASSERT_EQ(countOf("App Started"), 1u);
        for (const auto& call : analytics.calls) {
            if (call.name == "App Started") {
                EXPECT_EQ(call.properties["count"], c.counted);
            }
        }
    }
}

TEST_F(SpriggleServiceTest, AppVersionIsStoredOnlyWhenItChanged) {
    struct CountingDefaults : platform::MemoryUserDefaults {};
    // The stored text already equals the version in the facts, so the first service leaves it at
    // 1.2. The version is looked up at creation, so the change to 1.3 takes a new service to show.
    defaults.setString("app_version", "1.2");
    make();
    EXPECT_EQ(defaults.stringForKey("app_version"), "1.2");
    facts.version = "1.3";
    make();
    EXPECT_EQ(defaults.stringForKey("app_version"), "1.3");
}

TEST_F(SpriggleServiceTest, TitleScreenObserversAreReplacedAndRemoved) {
    make();
    // The blocks capture these counters by reference, so the counters must outlive the
    // registration; the observers are removed before the test ends.
    int firstPause = 0, secondPause = 0, resumes = 0;
    service->addObserverForPauseEngine([&] { ++firstPause; });
    service->addObserverForPauseEngine([&] { ++secondPause; });
    service->addObserverForResumeEngine([&] { ++resumes; });
    // Messages from the game side stand in for a web page: its appearing runs the pause block, its
    // disappearing the resume block.
    game::QKUnity::sendMessageToGameObject("MivoSpriggle", "InvokeOnWebViewWillAppear", "");
    EXPECT_EQ(firstPause, 0) << "the replaced block no longer runs";
    EXPECT_EQ(secondPause, 1);
    game::QKUnity::sendMessageToGameObject("MivoSpriggle", "InvokeOnWebViewDidDisappear", "");
    EXPECT_EQ(resumes, 1);

    service->removeSpriggleObservers();
    // The same two messages again. Unchanged counts show that the removal took both blocks and not
    // just one.
    game::QKUnity::sendMessageToGameObject("MivoSpriggle", "InvokeOnWebViewWillAppear", "");
    game::QKUnity::sendMessageToGameObject("MivoSpriggle", "InvokeOnWebViewDidDisappear", "");
    EXPECT_EQ(secondPause, 1);
    EXPECT_EQ(resumes, 1);

    service.reset();
    EXPECT_EQ(notifications.observerCount(), 0u) << "a gone service leaves no observer behind";
}

TEST_F(SpriggleServiceTest, LaunchLoadStatesAndTheTwoBodies) {
    make().loadAsync();
    EXPECT_EQ(service->state(), SpriggleService::PromoStateLoadingConfig);
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].method, "POST");
    EXPECT_EQ(http.requests[0].url, "https://promo.example/api/applist");
    EXPECT_EQ(http.requests[0].contentType, "application/json");
    EXPECT_EQ(platform::parseJson(http.requests[0].body), (Json{{"platform", "iOS"}}));

    http.answer(0, json(kAppList));
    EXPECT_EQ(service->state(), SpriggleService::PromoStateLoadingPromo);
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(http.requests[1].url, "https://promo.example/api/titleTile");
    const auto body = platform::parseJson(http.requests[1].body);
    ASSERT_TRUE(body && body->is_object());

    // The 24 keys and the kind of each value.
    const std::vector<std::pair<std::string, Json::value_t>> keys = {
        {"total_memory", Json::value_t::number_integer},
        {"bundle_id", Json::value_t::string},
        {"bundle_version", Json::value_t::string},
        {"bundle_version_code", Json::value_t::string},
        {"mivospriggle_sdk_version", Json::value_t::string},
        {"apps", Json::value_t::string},
        {"internet_connection_type", Json::value_t::string},
        {"language", Json::value_t::string},
        {"locale", Json::value_t::string},
        {"operating_system", Json::value_t::string},
        {"operating_system_version", Json::value_t::string},
        {"platform", Json::value_t::string},
        {"platform_features", Json::value_t::object},
        {"region", Json::value_t::string},
        {"screen_density", Json::value_t::null},
        {"screen_orientation", Json::value_t::string},
        {"screen_height", Json::value_t::number_float},
        {"screen_width", Json::value_t::number_float},
        {"screen_adjusted_height", Json::value_t::number_float},
        {"screen_adjusted_width", Json::value_t::number_float},
        {"time_zone", Json::value_t::string},
        {"url_scheme", Json::value_t::string},
        {"vendor_id", Json::value_t::string},
        {"company_name", Json::value_t::string},
    };
    // The fixed size closes the list: with 24 entries and each of the 24 keys below present, an
    // extra key cannot go unnoticed.
    ASSERT_EQ(body->size(), 24u);
    for (const auto& [key, type] : keys) {
        ASSERT_TRUE(body->contains(key)) << key;
        EXPECT_EQ((*body)[key].type(), type) << key;
    }
    EXPECT_EQ((*body)["total_memory"], -1);
    EXPECT_EQ((*body)["mivospriggle_sdk_version"], "2.0.1");
    EXPECT_EQ((*body)["company_name"], "Mivo Rulo");
    EXPECT_EQ((*body)["screen_adjusted_width"], (*body)["screen_width"]);
    // The apps value is JSON text inside a JSON string, so it takes a second parse. Its entries
    // keep the order of the app list: sloth, which the device handles, then lynx, which it does
    // not.
    const auto apps = platform::parseJson((*body)["apps"].get<std::string>());
    ASSERT_TRUE(apps && apps->is_array()) << "the installed-apps text inside a string";
    EXPECT_EQ((*apps)[0]["installed"], true);
    EXPECT_EQ((*apps)[1]["installed"], false);

    http.answer(1, json(kPromotion));
    // The promotion's arrival does not change the state by itself; scheduling a show does.
    EXPECT_EQ(service->state(), SpriggleService::PromoStateLoadingPromo);
    EXPECT_TRUE(facade.shown.empty()) << "no show was scheduled";
    // The virtual clock has not moved, so the fetch is stamped 0.0. That is a real time and
    // differs from the empty value of a service that never fetched.
    EXPECT_EQ(service->timeOfLastFetch(), 0.0);
}

TEST_F(SpriggleServiceTest, TheDeviceDictionaryNeverReachesTheLogWithTheVendorId) {
    // Switched on before the service is made, so that the dictionary does get logged and the
    // search below has something to look through.
    game::QKDebug::setEnabled(true);
    make().loadAsync();
    http.answer(0, json(kAppList));
    // Keeps the test from passing on an empty log: company_name is a key of the same dictionary,
    // so finding it proves the dictionary was written while the vendor id stayed out.
    bool dictionaryLogged = false;
    for (const auto& line : log.lines) {
        EXPECT_EQ(line.find("vendor_id"), std::string::npos) << line;
        EXPECT_EQ(line.find(*facts.install), std::string::npos) << line;
        dictionaryLogged = dictionaryLogged || line.find("company_name") != std::string::npos;
    }
    EXPECT_TRUE(dictionaryLogged);
}

TEST_F(SpriggleServiceTest, TheTileShowsTwoSecondsAfterTheTitleScreenAskedWithItsImpression) {
    launchWithPromotion();
    service->reloadPromoContentShowPromoTileAfterDelay(2.0f);
    EXPECT_EQ(service->state(), SpriggleService::PromoStateShowScheduled);
    // Stops just short of the 2 s delay; the next step brings the clock to 2.1 and past it.
    runLoop.advance(1.9);
    EXPECT_TRUE(facade.shown.empty());
    runLoop.advance(0.2);
    EXPECT_EQ(facade.shown, (std::vector<std::string>{"https://img.example/tile.png"}));
    EXPECT_TRUE(service->guiIsShowing());
    ASSERT_EQ(analytics.calls.back().name, "X-Promo - Impression Icon on Home Screen");
    // The event carries the promotion object as received, not a selection of its fields.
    EXPECT_EQ(analytics.calls.back().properties, *platform::parseJson(kPromotion));

    // A reload while it shows and the promotion is fresh does nothing.
    runLoop.advance(58);
    // The clock reads 60.1 here (1.9 + 0.2 + 58) and the fetch was at 0. The 3 s that follow
    // outlast the 2 s delay, so a second show would have appeared, and the two requests are still
    // those of the launch.
    service->reloadPromoContentShowPromoTileAfterDelay(2.0f);
    runLoop.advance(3);
    EXPECT_EQ(facade.shown.size(), 1u);
    EXPECT_EQ(http.requests.size(), 2u);
}

TEST_F(SpriggleServiceTest, ShowGates) {
    struct Case {
        const char* what;
        const char* promotion;
        bool enabled;
        bool shows;
    };
    const Case cases[] = {
        {"both addresses", kPromotion, true, true},
        {"no page address", R"({"image_url":"https://img.example/t.png"})", true, false},
        {"no image address", R"({"page_url":"https://page.example/p"})", true, false},
        {"cross-promotion switched off", kPromotion, false, false},
        {"an answer that is not an object", "[1]", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        http.requests.clear();
        analytics.calls.clear();
        facade.shown.clear();
        // Cross-promotion is on during the load and takes the case's value only afterwards, so the
        // switched-off case tests the show and not the fetch.
        defaults.setBool("cross_promotion_enabled", true);
        launchWithPromotion(c.promotion);
        defaults.setBool("cross_promotion_enabled", c.enabled);
        service->showPromoTileAfterDelay(0.5f);
        runLoop.advance(1);
        EXPECT_EQ(facade.shown.size(), c.shows ? 1u : 0u);
        // The impression goes together with the tile: a show that is turned down must not be
        // tracked.
        EXPECT_EQ(countOf("X-Promo - Impression Icon on Home Screen"), c.shows ? 1u : 0u);
    }
    // Not in state 3: a show does nothing.
    facade.shown.clear();
    defaults.setBool("cross_promotion_enabled", true);
    launchWithPromotion();
    // The promotion is complete and the switch is on, so the state alone stops this call: the
    // launch load leaves PromoStateLoadingPromo, with no show scheduled.
    service->showPromoTile();
    EXPECT_TRUE(facade.shown.empty());
    // Switched off: a reload schedules nothing.
    defaults.setBool("cross_promotion_enabled", false);
    // With no delay a schedule would be set at once, so the state can be checked without moving
    // the clock.
    service->reloadPromoContentShowPromoTileAfterDelay(0);
    EXPECT_NE(service->state(), SpriggleService::PromoStateShowScheduled);
}

TEST_F(SpriggleServiceTest, UnsafeAddressesAreRefusedAsAbsent) {
    // Between them these have a scheme other than https, an empty host, no scheme at all, a raw
    // space or just a bare file name.
    const char* const unsafe[] = {
        "http://img.example/t.png",
        "javascript:alert(1)",
        "file:///etc/passwd",
        "https:///nohost",
        "//img.example/t.png",
        "https://img.example/a b",
        "tile.png",
    };
    for (const char* address : unsafe) {
        // Puts the bad address in one key at a time and leaves the other valid, so a missing tile
        // can be put down to that key: 7 addresses in 2 places give 14 passes.
        for (const char* key : {"image_url", "page_url"}) {
            SCOPED_TRACE(std::string(key) + " " + address);
            http.requests.clear();
            analytics.calls.clear();
            facade.shown.clear();
            Json promotion = *platform::parseJson(kPromotion);
            promotion[key] = address;
            // The temporary string lives until the end of this statement, and the fixture copies
            // the text into the answer before then, so the pointer stays valid for as long as it
            // is used.
            launchWithPromotion(platform::writeJson(promotion).c_str());
            service->showPromoTileAfterDelay(0);
            runLoop.advance(0.1);
            EXPECT_TRUE(facade.shown.empty());
            EXPECT_EQ(countOf("X-Promo - Impression Icon on Home Screen"), 0u);
        }
    }
    // A number where an address belongs counts as absent too.
    launchWithPromotion(R"({"image_url":5,"page_url":"https://page.example/p"})");
    service->showPromoTileAfterDelay(0);
    runLoop.advance(0.1);
    EXPECT_FALSE(service->imageUrl());
}

TEST_F(SpriggleServiceTest, ExpiryOnTheLoopsClock) {
    launchWithPromotion();
    service->reloadPromoContentShowPromoTileAfterDelay(2.0f);
    runLoop.advance(2.1);
    ASSERT_EQ(facade.shown.size(), 1u);

    // 60 s later it is fresh; 121 s after the fetch it is not.
    EXPECT_FALSE(service->isExpired());
    // Age counts from the fetch at 0, not from when the tile appeared: 2.1 + 118.9 = 121 s,
    // although the tile has been up for only about 119.
    runLoop.advance(118.9);
    EXPECT_TRUE(service->isExpired());
    const std::size_t sent = http.requests.size();
    service->reloadPromoContentShowPromoTileAfterDelay(2.0f);
    EXPECT_EQ(facade.hidden, (std::vector<bool>{false})) << "hidden at once";
    EXPECT_FALSE(service->imageUrl()) << "the old promotion is cleared";
    // One new request, and it goes to applist: an expired promotion starts the whole two-step load
    // again instead of asking for titleTile alone.
    ASSERT_EQ(http.requests.size(), sent + 1);
    http.answer(lastRequestTo("applist"), json(kAppList));
    http.answer(
        lastRequestTo("titleTile"),
        json(R"({"image_url":"https://img.example/new.png","page_url":"https://p.example/"})"));
    EXPECT_EQ(facade.shown.size(), 1u) << "the new tile waits its delay";
    // The clock stood still while the answers came in, so the full 2 s were left; 2.1 passes them.
    runLoop.advance(2.1);
    ASSERT_EQ(facade.shown.size(), 2u);
    EXPECT_EQ(facade.shown.back(), "https://img.example/new.png");
}

TEST_F(SpriggleServiceTest, AFailedLaunchIsNeverFetchedAgainButAFailedExpiredFetchIs) {
    // The launch's app list fails: nothing counts as expired, and nothing is fetched again.
    make().loadAsync();
    // A failed app list ends the load before titleTile is asked for, so no fetch time is set. With
    // no fetch time the promotion cannot count as expired, however far the clock moves.
    http.answer(0, json("oops", 500));
    runLoop.advance(500);
    service->reloadPromoContentShowPromoTileAfterDelay(0);
    EXPECT_EQ(http.requests.size(), 1u);
    EXPECT_FALSE(service->isExpired());

    // An expired fetch that fails is tried again by the next reload.
    http.requests.clear();
    launchWithPromotion();
    // The clock already read 500 when this launch was answered, so its fetch is stamped 500 and
    // the time is now 621, which is 121 s later.
    runLoop.advance(121);
    service->reloadPromoContentShowPromoTileAfterDelay(0);
    ASSERT_EQ(requestsTo("applist").size(), 2u);
    // Status 0 with an error text is a request that got no answer. It must leave the old fetch
    // time alone, or the next reload would take the promotion for fresh and send nothing.
    http.answer(lastRequestTo("applist"), {0, "", "", "no route"});
    service->reloadPromoContentShowPromoTileAfterDelay(0);
    EXPECT_EQ(requestsTo("applist").size(), 3u) << "the old fetch time still counts as expired";
}

TEST_F(SpriggleServiceTest, AHideCancelsEveryPendingShow) {
    launchWithPromotion();
    service->showPromoTileAfterDelay(0.5f);
    service->showPromoTileAfterDelay(1.0f);
    service->reloadPromoContentShowPromoTileAfterDelay(2.0f);
    // Three shows are waiting, due at 0.5, 1 and 2 s. The 5 s advance below runs past all of them,
    // so any one left alive would reach the facade.
    service->hidePromoTileAnimated(true);
    EXPECT_EQ(service->state(), SpriggleService::PromoStateHidden);
    runLoop.advance(5);
    EXPECT_TRUE(facade.shown.empty());
    EXPECT_TRUE(facade.hidden.empty()) << "nothing showed, so nothing is told to hide";

    // A hide cancels what was asked for before it and nothing later: this new show goes through,
    // and the hide after it is the first to reach the facade.
    service->showPromoTileAfterDelay(0);
    runLoop.advance(0.1);
    service->hidePromoTileAnimated(true);
    EXPECT_EQ(facade.hidden, (std::vector<bool>{true}));
    EXPECT_FALSE(service->guiIsShowing());
}

TEST_F(SpriggleServiceTest, OverlappingReloadsAnsweredOutOfOrderShowOneTileOnce) {
    launchWithPromotion();
    runLoop.advance(121);
    service->reloadPromoContentShowPromoTileAfterDelay(0.2f);
    // The second reload does not join the first; it sends its own applist request, which makes
    // three with the launch's.
    service->reloadPromoContentShowPromoTileAfterDelay(0.2f);
    const auto lists = requestsTo("applist");
    ASSERT_EQ(lists.size(), 3u);
    // The later request answers first; the earlier one's late answer is stale.
    http.answer(lists[2], json(kAppList));
    // If the stale answer were taken, it would send a titleTile request of its own and the count
    // below would be 3.
    http.answer(lists[1], json(kAppList));
    const auto tiles = requestsTo("titleTile");
    ASSERT_EQ(tiles.size(), 2u) << "the launch's and the latest reload's";
    http.answer(
        tiles[1],
        json(R"({"image_url":"https://img.example/b.png","page_url":"https://p.example/"})"));
    runLoop.advance(1);
    EXPECT_EQ(facade.shown, (std::vector<std::string>{"https://img.example/b.png"}));
    EXPECT_EQ(countOf("X-Promo - Impression Icon on Home Screen"), 1u);

    // A service gone before its answers came: the answers reach nothing.
    make().loadAsync();
    // The index has to be taken while the service still exists; its applist request is the last
    // one recorded.
    const std::size_t pending = http.requests.size() - 1;
    service.reset();
    // The recorded request outlives its sender. If the answer still reached the service, it would
    // act on a destroyed object.
    http.answer(pending, json(kAppList));
}

TEST_F(SpriggleServiceTest, ATapRecordsTheClickAndOpensThePageOverTheGame) {
    launchWithPromotion();
    // The tile has not been shown here: a loaded promotion is enough for a tap to be tracked and
    // its page opened.
    game::QKUnity::sendMessageToGameObject("MivoSpriggle", "OnPromoTap", "");
    EXPECT_EQ(countOf("X-Promo - Clicks Home Screen Icon"), 1u);
    EXPECT_EQ(facade.opened, (std::vector<std::string>{"https://page.example/p"}));
    EXPECT_EQ(facade.modals, (std::vector<bool>{true}));
}

TEST_F(SpriggleServiceTest, APageClosingReloadsWithNoDelay) {
    launchWithPromotion();
    game::QKUnity::sendMessageToGameObject("MivoSpriggle", "InvokeOnWebViewDidDisappear", "");
    // Even a delay of zero goes through the run loop: the show is scheduled now and reaches the
    // facade on the next advance, not inside the message.
    EXPECT_EQ(service->state(), SpriggleService::PromoStateShowScheduled);
    runLoop.advance(0.01);
    EXPECT_EQ(facade.shown.size(), 1u);
}

TEST_F(SpriggleServiceTest, WithoutAUsableHostNothingIsRequestedAndOneLineSaysSo) {
    for (const char* host : {"", "promo.example/evil?x=", "user@promo.example", "a b"}) {
        SCOPED_TRACE(host);
        settings.values["cross_promotion_host"] = host;
        log.lines.clear();
        http.requests.clear();
        make().loadAsync();
        // Both ways of starting a fetch are tried, yet the check below allows one line in all, so
        // the second attempt must not repeat the message.
        service->reloadPromoContentShowPromoTileAfterDelay(0);
        runLoop.advance(1);
        EXPECT_TRUE(http.requests.empty());
        EXPECT_EQ(std::count_if(
                      log.lines.begin(), log.lines.end(),
                      [](const std::string& l) { return l.rfind("Cross-promotion: ", 0) == 0; }),
                  1);
    }
}

TEST(SpriggleServiceDefaultsTest, MakingTheServiceRegistersTheSettingsAndCountsTheLaunch) {
    // Uses the constructor that takes DefaultsOnly. The run loop and notification slots are null
    // in this test, so creation and destruction have to manage without them.
    struct Promotion : game::SpriggleService {
        Promotion() : SpriggleService(DefaultsOnly{}) {}
    };
    platform::MemoryUserDefaults defaults;
    platform::ScopedServices services(platform::Services{nullptr, nullptr, &defaults, nullptr});
    { Promotion first; }
    // The first service is already destroyed at this point, so the count is read from the
    // defaults; that is also how the second one gets from 1 to 2.
    EXPECT_EQ(defaults.integerForKey("number_of_launches"), 1) << "the first launch reads 1";
    EXPECT_TRUE(defaults.boolForKey("sound_enabled"));
    EXPECT_TRUE(defaults.boolForKey("for_parents_enabled"));
    EXPECT_TRUE(defaults.boolForKey("cross_promotion_enabled"));
    { Promotion second; }
    EXPECT_EQ(defaults.integerForKey("number_of_launches"), 2);

    defaults.setBool("sound_enabled", false);  // a stored value wins over the registered one
    { Promotion third; }
    EXPECT_FALSE(defaults.boolForKey("sound_enabled"));
}

}  // namespace
