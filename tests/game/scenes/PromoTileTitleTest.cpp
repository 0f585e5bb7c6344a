#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "game/MivoSpriggle/MivoSpriggle.h"
#include "game/MivoSpriggle/QKWebViewController.h"
#include "game/app/SpriggleService.h"
#include "game/scenes/MainMenuLayer.h"
#include "hosts/headless/HeadlessTileView.h"
#include "hosts/headless/HeadlessWebView.h"
#include "platform/device/DeviceFacts.h"
#include "platform/http/linux/SoupHttpTransport.h"
#include "platform/runloop/OffThreadWork.h"
#include "platform/settings/Settings.h"
#include "tests/game/scenes/MenuFixture.h"
#include "tests/support/FakePromotionService.h"

namespace {

using game::SpriggleService;

// A phone at scale 2: the tile's 240 x 180 pixel image is 120 x 90 points.
class PromoTileTitleTest : public testsupport::MenuFixture {
protected:
    platform::DeviceProfile profile() const override {
        return *platform::DeviceProfile::named("phone", 2);
    }
};

// The title screen against the loopback promotion service: the launch load fetches the
// promotion, the title asks for the tile as it appears, and two seconds later the tile has
// slid into the bottom-right corner, drawn over the game in the screenshot.
TEST_F(PromoTileTitleTest, TheTileShowsInTheCornerTwoSecondsAfterTheTitleAppears) {
    testsupport::FakePromotionService server;
    ASSERT_TRUE(server.ok());
    server.serveDefaultPromotion(240, 180);
    platform::FixedDeviceFacts facts;
    platform::MemorySettings settings;
    settings.values["cross_promotion_host"] = server.host();
    platform::SoupHttpTransport http(server.trust());
    auto& services = platform::Services::current();
    services.deviceFacts = &facts;
    services.settings = &settings;
    services.http = &http;

    static hosts::HeadlessTileView* view = nullptr;
    platform::Services::current().makeTileView = [] {
        auto made = std::make_unique<hosts::HeadlessTileView>();
        view = made.get();
        return made;
    };
    const int scale = host->profile().scale;
    host->setOverlayPainter([scale](engine::Image& shot) {
        if (view) view->paint(shot, scale);
    });
    // Answers take no time on the frames' clock, and while the tile's image decodes on its own
    // thread the frames keep the wall clock's pace, so the test's seconds give the decode
    // real seconds.
    host->setBetweenFrames([] {
        testsupport::pumpUntil([] { return platform::SoupHttpTransport::requestsInFlight() == 0; });
        if (platform::OffThreadWork::underWay() > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / 60));
        }
    });

    auto& service = SpriggleService::sharedInstance();
    service.loadAsync();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return service.timeOfLastFetch().has_value(); }));

    run(game::MainMenuLayer::scene());
    const float w = win().width, h = win().height;
    // A point inside where the tile ends up, 120 x 90 points in the bottom-right corner, and
    // one just outside it.
    const int px = int((w - 60) * scale), py = int((h - 20) * scale);
    const auto isTile = [&](const engine::Image& shot) {
        const std::uint8_t* p = shot.pixel(px, py);
        return std::abs(p[0] - 120) < 30 && std::abs(p[1] - 60) < 30 && std::abs(p[2] - 200) < 30;
    };
    wait(1.9);
    EXPECT_FALSE(isTile(host->readPixels())) << "not before two seconds";
    wait(0.4);
    const engine::Image shot = host->readPixels();
    EXPECT_TRUE(isTile(shot)) << "in the corner after two seconds and its slide";
    const std::uint8_t* outside = shot.pixel(int((w - 125) * scale), py);
    EXPECT_FALSE(std::abs(outside[0] - 120) < 30 && std::abs(outside[2] - 200) < 30)
        << "no wider than 120 points";
    if (const char* dir = std::getenv("PROMO_TILE_SHOT_DIR")) {
        shot.savePNG(std::string(dir) + "/title-with-promotion-tile.png");
    }
    ASSERT_EQ(server.requests.size(), 3u);
    EXPECT_EQ(server.requests[2].path, "/tile.png");

    // A tap on it records the click and opens the promoted page over the game, which stops
    // drawing a fifth of a second later; the page's close control gives the game back.
    static hosts::HeadlessWebView* page = nullptr;
    platform::Services::current().makeWebView = [] {
        auto made = std::make_unique<hosts::HeadlessWebView>();
        page = made.get();
        return made;
    };
    ASSERT_TRUE(view->tap(w - 60, h - 20));
    EXPECT_EQ(tracked(SpriggleService::kClickEvent), 1);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->loads.size(), 1u);
    EXPECT_EQ(
        page->loads[0].rfind(server.url("/page") + "?showHomeButton=true&in_app=true&lang=", 0), 0u)
        << page->loads[0];
    EXPECT_TRUE(page->presented);
    wait(0.3);
    EXPECT_FALSE(director().isAnimating()) << "paused under the page";
    ASSERT_TRUE(page->pressClose());
    EXPECT_TRUE(director().isAnimating()) << "the game resumes";
    EXPECT_FALSE(game::MivoSpriggle::sharedInstance().isShowingWebPage());
    platform::Services::current().makeWebView = nullptr;
    platform::Services::current().makeTileView = nullptr;
}

}  // namespace
