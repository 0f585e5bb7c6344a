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

// The whole launch load over HTTPS against the loopback service: the app list, the device's
// description, the promotion, and the tile asked for two seconds after the title appeared.
TEST(PromotionLoopbackTest, TheLaunchLoadFetchesThePromotionAndTheTitleShowsIt) {
    game::QKMixpanel::resetForTests();
    testsupport::FakePromotionService server;
    ASSERT_TRUE(server.ok());
    server.serveDefaultPromotion();
    platform::testsupport::CapturedLog log;
    platform::VirtualRunLoop runLoop;
    platform::NotificationCenter notifications;
    platform::MemoryUserDefaults defaults;
    platform::RecordingAnalyticsClient analytics;
    platform::FixedDeviceFacts facts;
    platform::MemorySettings settings;
    settings.values["cross_promotion_host"] = server.host();
    platform::SoupHttpTransport http(server.trust());
    platform::Services s{&runLoop, &notifications, &defaults, nullptr, nullptr, &analytics};
    s.deviceFacts = &facts;
    s.settings = &settings;
    s.http = &http;
    platform::ScopedServices installed(s);
    RecordingFacade facade;
    {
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
    game::QKMixpanel::resetForTests();
}

}  // namespace
