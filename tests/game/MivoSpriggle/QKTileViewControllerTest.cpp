#include "game/MivoSpriggle/QKTileViewController.h"

#include <gtest/gtest.h>

#include <thread>

#include "game/MivoSpriggle/MivoSpriggle.h"
#include "game/MivoSpriggle/QKUnity.h"
#include "platform/app/DeviceProfile.h"
#include "platform/app/Services.h"
#include "platform/http/HttpClient.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/OffThreadWork.h"
#include "platform/runloop/VirtualRunLoop.h"
#include "platform/tile/RecordingTileView.h"
#include "tests/platform/Support.h"

namespace {

using game::QKPromoTileViewController;
using platform::QKTileView;
using Frame = platform::QKTileView::Frame;
using platform::RecordingTileView;

std::string png(int width, int height) {
    engine::Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(std::size_t(width) * height * 4, 200);
    auto bytes = image.encodePNG();
    return std::string(bytes->begin(), bytes->end());
}

class QKTileViewControllerTest : public ::testing::Test {
protected:
    QKTileViewControllerTest() {
        auto made = std::make_unique<RecordingTileView>();
        view = made.get();
        tile = QKPromoTileViewController::createPromoTile(std::move(made));
    }
    // Answers the download and lets the decode on its own thread come back to the main loop.
    void answerImage(std::size_t request, const std::string& body, int status = 200) {
        http.answer(request, {status, "image/png", body, ""});
        settle();
    }
    void settle() {
        while (platform::OffThreadWork::underWay() > 0) {
            runLoop.runPending();
            std::this_thread::yield();
        }
    }

    platform::testsupport::CapturedLog log;
    platform::VirtualRunLoop runLoop;
    platform::RecordingNotificationCenter notifications;
    platform::RecordingHttpTransport http;
    platform::DeviceProfile phone = *platform::DeviceProfile::named("phone", 2);
    platform::ScopedServices services{[this] {
        platform::Services s{&runLoop, &notifications, nullptr, nullptr, &phone};
        s.http = &http;
        return s;
    }()};
    RecordingTileView* view = nullptr;
    std::unique_ptr<QKPromoTileViewController> tile;
};

TEST_F(QKTileViewControllerTest, AnImageOfTwoFortyByOneEightyAtScaleTwoSlidesIntoTheCorner) {
    EXPECT_TRUE(view->hidden) << "hidden until an image is in";
    EXPECT_FALSE(view->touchable);
    EXPECT_EQ(tile->callback, "OnPromoTap");
    tile->showPromoWithURL("https://img.example/tile.png");
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].method, "GET");
    EXPECT_EQ(http.requests[0].maxBytes, QKPromoTileViewController::kMaxImageBytes);
    answerImage(0, png(240, 180));
    EXPECT_FALSE(view->hidden);
    EXPECT_TRUE(view->touchable);
    EXPECT_EQ(view->imageWidth, 240);
    EXPECT_EQ(view->frames.back(), (Frame{200, 480, 120, 90})) << "just below the bottom edge";

    runLoop.advance(0.1);
    const Frame middle = view->frames.back();
    EXPECT_GT(middle.y, 390);
    EXPECT_LT(middle.y, 480);
    EXPECT_EQ(middle.x, 200) << "flush with the right edge all the way";
    runLoop.advance(0.11);
    EXPECT_EQ(tile->frame(), (Frame{200, 390, 120, 90}));
    EXPECT_EQ(tile->frame().x + tile->frame().width, 320) << "right edge on the screen's";
    EXPECT_EQ(tile->frame().y + tile->frame().height, 480) << "bottom edge on the screen's";
    EXPECT_FALSE(tile->isAnimating());
}

TEST_F(QKTileViewControllerTest, AHideDuringTheDownloadShowsNothing) {
    tile->showPromoWithURL("https://img.example/tile.png");
    tile->hidePromoAnimated(true);
    runLoop.advance(0.3);
    answerImage(0, png(240, 180));
    runLoop.advance(0.3);
    EXPECT_TRUE(view->hidden);
    EXPECT_FALSE(view->touchable);
    EXPECT_EQ(view->imageWidth, 0);
}

TEST_F(QKTileViewControllerTest, HidesAtOnceWithoutAnimationAndAfterTheSlideWithIt) {
    tile->showPromoWithURL("https://img.example/tile.png");
    answerImage(0, png(240, 180));
    runLoop.advance(0.3);
    tile->hidePromoAnimated(false);
    EXPECT_TRUE(view->hidden);
    EXPECT_FALSE(view->touchable);
    EXPECT_EQ(tile->frame(), (Frame{200, 480, 120, 90}));

    tile->showPromoWithURL("https://img.example/tile.png");
    answerImage(1, png(240, 180));
    runLoop.advance(0.3);
    tile->hidePromoAnimated(true);
    runLoop.advance(0.15);
    EXPECT_FALSE(view->hidden) << "still sliding down";
    runLoop.advance(0.1);
    EXPECT_TRUE(view->hidden);
    EXPECT_FALSE(view->touchable);

    // A show during the slide down interrupts it: the tile stays and slides in again.
    tile->showPromoWithURL("https://img.example/tile.png");
    answerImage(2, png(240, 180));
    runLoop.advance(0.05);
    tile->hidePromoAnimated(true);
    tile->showPromoWithURL("https://img.example/tile.png");
    answerImage(3, png(240, 180));
    runLoop.advance(0.5);
    EXPECT_FALSE(view->hidden);
    EXPECT_EQ(tile->frame(), (Frame{200, 390, 120, 90}));
}

TEST_F(QKTileViewControllerTest, OneTapPostsOneOnPromoTapAndAHiddenTileTakesNone) {
    ASSERT_TRUE(view->tap);
    view->tap();
    EXPECT_EQ(notifications.countOf("OnPromoTap"), 0u) << "hidden and not touchable";
    tile->showPromoWithURL("https://img.example/tile.png");
    answerImage(0, png(240, 180));
    view->tap();
    EXPECT_EQ(notifications.countOf("OnPromoTap"), 1u);
    EXPECT_EQ(notifications.posted.back().object, nullptr);
}

TEST_F(QKTileViewControllerTest, TheImageIsBoundedInBytesAndInPixels) {
    struct Case {
        const char* what;
        std::string body;
        int status;
    };
    const Case cases[] = {
        {"too many pixels a side", png(QKPromoTileViewController::kMaxImageSide + 1, 4), 200},
        {"not an image", "<html>", 200},
        {"an error status", png(240, 180), 404},
    };
    std::size_t request = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.lines.clear();
        tile->showPromoWithURL("https://img.example/tile.png");
        answerImage(request++, c.body, c.status);
        EXPECT_TRUE(view->hidden);
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines.back().rfind("Couldnt load promo image, not showing button: ", 0), 0u);
    }
    // Over the byte cap, the transport ends the answer with an error.
    tile->showPromoWithURL("https://img.example/tile.png");
    http.answer(request, {200, "image/png", "", "the answer is longer than 2097152 bytes"});
    EXPECT_TRUE(view->hidden);
}

// The image is decoded on a thread of its own: the main loop goes on meanwhile and shows the
// tile once the decoded image has come back to it.
TEST_F(QKTileViewControllerTest, TheImageIsDecodedOffTheMainThread) {
    tile->showPromoWithURL("https://img.example/tile.png");
    http.answer(0, {200, "image/png", png(240, 180), ""});
    EXPECT_TRUE(view->hidden) << "nothing decoded on the main thread";
    EXPECT_EQ(view->imageWidth, 0);
    settle();
    EXPECT_FALSE(view->hidden);
    EXPECT_EQ(view->imageWidth, 240);
}

// A tile freed while its image is still being decoded waits for the decode to end, and the
// decoded image, arriving later on the main loop, finds no tile to touch.
TEST_F(QKTileViewControllerTest, ATileFreedDuringTheDecodeIsLeftAlone) {
    tile->showPromoWithURL("https://img.example/tile.png");
    http.answer(0, {200, "image/png", png(1024, 1024), ""});
    tile.reset();
    view = nullptr;
    settle();
    EXPECT_EQ(platform::OffThreadWork::underWay(), 0);
}

// A picture too large for a tile is refused from the size in its header: a file whose header
// says 4000 x 2000 and whose pixel data is damaged is turned away for its size, never decoded,
// and a sound one of 4096 x 2048 the same way (a small file that would decode to 32 MiB).
TEST_F(QKTileViewControllerTest, APictureTooLargeIsRefusedFromItsHeader) {
    std::string damaged = png(4000, 2000);
    ASSERT_GT(damaged.size(), 200u);
    for (std::size_t i = 80; i < 120; ++i) damaged[i] = char(0xA5);  // inside the pixel data
    const std::pair<std::string, std::string> cases[] = {{damaged, "4000x2000"},
                                                         {png(4096, 2048), "4096x2048"}};
    std::size_t request = 0;
    for (const auto& [body, size] : cases) {
        log.lines.clear();
        tile->showPromoWithURL("https://img.example/tile.png");
        answerImage(request++, body);
        EXPECT_TRUE(view->hidden);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(size), std::string::npos) << log.lines[0];
        tile->hidePromoAnimated(false);
    }
}

// A tile image that keeps failing is said once, not at every visit of the title; a new
// failure, or one after a success, is said again.
TEST_F(QKTileViewControllerTest, AFailingImageIsReportedOncePerChange) {
    const std::pair<int, std::string> answers[] = {
        {404, ""}, {404, ""}, {404, ""}, {500, ""}, {200, png(240, 180)}, {500, ""}};
    std::size_t request = 0;
    for (const auto& [status, body] : answers) {
        tile->showPromoWithURL("https://img.example/tile.png");
        answerImage(request++, body, status);
        tile->hidePromoAnimated(false);
    }
    std::vector<std::string> said;
    for (const auto& line : log.lines) {
        if (line.rfind("Couldnt load promo image", 0) == 0) said.push_back(line);
    }
    const std::string prefix = "Couldnt load promo image, not showing button: ";
    EXPECT_EQ(said, (std::vector<std::string>{prefix + "status 404", prefix + "status 500",
                                              prefix + "status 500"}));
}

TEST_F(QKTileViewControllerTest, OverlappingShowsAnsweredOutOfOrderShowTheLatestImageOnce) {
    tile->showPromoWithURL("https://img.example/a.png");
    tile->showPromoWithURL("https://img.example/b.png");
    answerImage(1, png(200, 100));
    answerImage(0, png(240, 180));  // the older answer comes last
    runLoop.advance(0.3);
    EXPECT_EQ(view->imageWidth, 200);
    EXPECT_EQ(tile->frame(), (Frame{220, 430, 100, 50}));
}

TEST(MivoSpriggleTileTest, TheFacadeMakesOneTileOnTheFirstShowAndOnlyWithAHostView) {
    platform::testsupport::CapturedLog log;
    platform::VirtualRunLoop runLoop;
    platform::RecordingHttpTransport http;
    platform::Services s{&runLoop};
    s.http = &http;
    platform::ScopedServices installed(s);
    game::MivoSpriggle facade(nullptr);
    facade.hidePromoTileAnimated(true);  // no tile yet: nothing
    facade.showPromoTileWithURL("https://img.example/tile.png");
    EXPECT_EQ(facade.promoTile(), nullptr) << "this host has no view for it";
    int made = 0;
    platform::Services::current().makeTileView = [&] {
        ++made;
        return std::make_unique<RecordingTileView>();
    };
    facade.showPromoTileWithURL("https://img.example/tile.png");
    facade.showPromoTileWithURL("https://img.example/tile.png");
    EXPECT_EQ(made, 1);
    EXPECT_EQ(http.requests.size(), 2u);
    platform::Services::current().makeTileView = nullptr;
}

}  // namespace
