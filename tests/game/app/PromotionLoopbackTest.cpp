#include <gtest/gtest.h>

#include "game/MivoSpriggle/MivoSpriggle.h"
#include "game/MivoSpriggle/QKMixpanel.h"
#include "game/app/SpriggleService.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/app/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/device/DeviceFacts.h"
#include "platform/http/linux/SoupHttpTransport.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/VirtualRunLoop.h"
#include "platform/settings/Settings.h"
#include "tests/platform/Support.h"
#include "tests/support/FakePromotionService.h"

namespace {

using game::SpriggleService;

struct RecordingFacade : game::MivoSpriggle {
    RecordingFacade() : MivoSpriggle(nullptr) {}
    void showPromoTileWithURL(const std::string& url) override { shown.push_back(url); }
    std::vector<std::string> shown;
};

// The service against the loopback promotion service over HTTPS, on a virtual clock; the
// answers come in real time as the test pumps the main context.
class PromotionLoopbackTest : public ::testing::Test {
protected:
    PromotionLoopbackTest() {
        game::QKMixpanel::resetForTests();
        server.serveDefaultPromotion();
        settings.values["cross_promotion_host"] = server.host();
    }
    ~PromotionLoopbackTest() override { game::QKMixpanel::resetForTests(); }
    void SetUp() override { ASSERT_TRUE(server.ok()); }

    testsupport::FakePromotionService server;
    platform::testsupport::CapturedLog log;
    platform::VirtualRunLoop runLoop;
    platform::NotificationCenter notifications;
    platform::MemoryUserDefaults defaults;
    platform::RecordingAnalyticsClient analytics;
    platform::FixedDeviceFacts facts;
    platform::MemorySettings settings;
    platform::SoupHttpTransport http{server.trust()};
    platform::ScopedServices installed{[this] {
        platform::Services s{&runLoop, &notifications, &defaults, nullptr, nullptr, &analytics};
        s.deviceFacts = &facts;
        s.settings = &settings;
        s.http = &http;
        return s;
    }()};
    RecordingFacade facade;
};

// The whole launch load: the app list, the device's description, the promotion, and the tile
// asked for two seconds after the title appeared.
TEST_F(PromotionLoopbackTest, TheLaunchLoadFetchesThePromotionAndTheTitleShowsIt) {
    SpriggleService service({nullptr, nullptr, &facade});
    service.loadAsync();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return service.timeOfLastFetch().has_value(); }));
    ASSERT_EQ(server.requests.size(), 2u);
    EXPECT_EQ(server.requests[0].path, "/api/applist");
    EXPECT_EQ(server.requests[1].path, "/api/titleTile");
    EXPECT_EQ(server.requests[1].contentType, "application/json");

    service.reloadPromoContentShowPromoTileAfterDelay(2.0f);
    runLoop.advance(1.9);
    EXPECT_TRUE(facade.shown.empty());
    runLoop.advance(0.2);
    EXPECT_EQ(facade.shown, (std::vector<std::string>{server.url("/tile.png")}));
}

// The promotion expired while the child was away; back on the title the reload fetches it
// afresh, and the child leaves the title while the answer is still on its way (it takes a
// second, in real time). The answer comes, but the tile stays hidden: a hide wins over every
// answer that was asked for before it.
TEST_F(PromotionLoopbackTest, AHideWinsOverAFreshPromotionStillOnItsWay) {
    SpriggleService service({nullptr, nullptr, &facade});
    service.loadAsync();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return service.timeOfLastFetch().has_value(); }));
    service.reloadPromoContentShowPromoTileAfterDelay(2.0f);
    runLoop.advance(2.1);
    ASSERT_EQ(facade.shown.size(), 1u);

    service.hidePromoTileAnimated(true);  // off to the character menu
    runLoop.advance(SpriggleService::kPromotionLifetime + 1);
    server.replies["/api/titleTile"].delaySeconds = 1.0;
    service.reloadPromoContentShowPromoTileAfterDelay(2.0f);  // back on the title
    service.hidePromoTileAnimated(true);                      // and off again at once
    const std::size_t asked = server.requests.size();
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] {
            return server.requests.size() >= asked + 2 &&
                   platform::SoupHttpTransport::requestsInFlight() == 0;
        },
        20));
    ASSERT_TRUE(service.imageUrl().has_value()) << "the fresh promotion did arrive";
    runLoop.advance(5);
    EXPECT_EQ(facade.shown.size(), 1u) << "no tile over the character menu";
}

}  // namespace
