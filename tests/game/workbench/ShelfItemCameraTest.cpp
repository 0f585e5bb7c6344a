/*
 * Checks how the camera and photo album buttons behave on a shelf page, once with a phone profile
 * and once with a tablet one. The fixture builds both buttons, places them on a selected page and
 * gives them a delegate that logs requests. Tests then tap or hold a button, advance the host's
 * virtual time, and compare the button's position and tilt, the sounds played and the logged
 * requests. The timing constants of ShelfItemCamera set how far each test steps, so the checks
 * follow those values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/shelves/ShelfPageCamera.h"
#include "game/workbench/ShelfItemCamera.h"
#include "platform/app/DeviceProfile.h"
#include "tests/game/shelves/ShelfFixture.h"

namespace {

using engine::Vec2;
using game::ShelfItemCamera;

// Records what the camera page's buttons ask for, with the virtual time of each request.
struct RecordingDelegate : game::CameraItemDelegate {
    explicit RecordingDelegate(platform::RunLoop& loop) : loop(loop) {}
    void showCamera() override { requests.push_back({"camera", loop.now()}); }
    void showPhotoLibrary(ShelfItemCamera& item) override {
        requests.push_back({"library", loop.now()});
        from = &item;
    }
    struct Request {
        std::string what;
        double at = 0;
    };
    platform::RunLoop& loop;
    std::vector<Request> requests;
    ShelfItemCamera* from = nullptr;
};

// The parameter is a device name. It reaches the base fixture through profile(), so lift heights
// and picture sizes have to be worked out from director().isTablet() in the tests.
class ShelfItemCameraTest : public testsupport::ShelfFixture,
                            public ::testing::WithParamInterface<const char*> {
protected:
    platform::DeviceProfile profile() const override {
        return *platform::DeviceProfile::named(GetParam(), 1);
    }
    void SetUp() override {
        ShelfFixture::SetUp();
        delegate = std::make_shared<RecordingDelegate>(host->runLoop());
        // Pictures are twice as large on a tablet: the camera's 78 x 66 becomes 156 x 132.
        const float u = director().isTablet() ? 2 : 1;
        addFrame("camera.png", {78 * u, 66 * u}, {90, 90, 200, 255});
        addFrame("album.png", {72 * u, 68 * u}, {200, 90, 90, 255});
        camera = ShelfItemCamera::create("camera.png", "thumb_shadow.png", ShelfItemCamera::kCamera,
                                         delegate, layer);
        camera->setSoundName("detail_camera.caf");
        album = ShelfItemCamera::create("album.png", "thumb_shadow.png",
                                        ShelfItemCamera::kPhotoLibrary, delegate, layer);
        album->setSoundName("detail_album.caf");
        page = game::ShelfPageCamera::create({camera, album}, {128, 199, 221}, {181, 212, 153});
        auto shelf = game::Shelf::create({page}, false);
        layer->addChild(shelf);
        layer->setShelf(shelf);
        shelf->selectPage(0, false);
        host->step();
    }
    // The fixture's own references to the buttons and page go first, while the base fixture's
    // objects still exist.
    void TearDown() override {
        camera.reset();
        album.reset();
        page.reset();
        ShelfFixture::TearDown();
    }
    double now() { return host->runLoop().now(); }
    // Whether the item rests in its spot, untilted.
    static bool atRest(const ShelfItemCamera& item) {
        return std::abs(item.position().y - item.homePosition().y) < 0.01f &&
               std::abs(item.position().x - item.homePosition().x) < 0.01f &&
               std::abs(item.rotation()) < 0.01f;
    }
    // Compares height and tilt only; a sideways shift would not make this false.
    static bool lifted(const ShelfItemCamera& item, float by) {
        return std::abs(item.position().y - (item.homePosition().y + by)) < 0.01f &&
               std::abs(item.rotation() - ShelfItemCamera::kTilt) < 0.01f;
    }

    std::shared_ptr<RecordingDelegate> delegate;
    std::shared_ptr<ShelfItemCamera> camera, album;
    std::shared_ptr<game::ShelfPageCamera> page;
};

TEST_P(ShelfItemCameraTest, ButtonsStayOnTheirPageAndAnswerTapsAndLongPresses) {
    for (const auto& item : {camera, album}) {
        EXPECT_EQ(item->kind(), game::ShelfItemKind::Camera);
        EXPECT_FALSE(item->allowsDrag());
        EXPECT_TRUE(item->allowsTap());
        EXPECT_TRUE(item->allowsLongPress());
        EXPECT_TRUE(item->shadow()) << "its page gave it a shadow";
    }
}

TEST_P(ShelfItemCameraTest, ATapLiftsSoundsAsksAfterAMomentAndSettles) {
    const float lift = ShelfItemCamera::kLiftHeight * (director().isTablet() ? 2 : 1);
    const double tapped = now();
    camera->tap();
    ASSERT_EQ(sound.effectsPlayed("detail_camera.caf").size(), 1u);
    EXPECT_EQ(sound.effectsPlayed("detail_camera.caf")[0].gain, 1.f);
    // The extra 0.05 s lets the lift finish despite frame rounding. The request has to arrive
    // within this same step.
    host->stepSeconds(ShelfItemCamera::kLiftTime + 0.05);
    EXPECT_TRUE(lifted(*camera, lift)) << camera->position().y - camera->homePosition().y;
    ASSERT_EQ(delegate->requests.size(), 1u);
    EXPECT_EQ(delegate->requests[0].what, "camera");
    EXPECT_NEAR(delegate->requests[0].at - tapped, ShelfItemCamera::kRequestDelay, 0.05);
    // Brings the time since the tap to kRestoreDelay + 0.05: the kLiftTime already spent is taken
    // off again. The button is then about 0.05 s into its way down.
    host->stepSeconds(ShelfItemCamera::kRestoreDelay - ShelfItemCamera::kLiftTime);
    EXPECT_FALSE(atRest(*camera)) << "settling has only begun";
    host->stepSeconds(ShelfItemCamera::kLiftTime + 0.05);
    EXPECT_TRUE(atRest(*camera));
    // Settling back must not send a second request.
    EXPECT_EQ(delegate->requests.size(), 1u);
}

TEST_P(ShelfItemCameraTest, TheAlbumAsksForTheLibraryAndStaysUpOnATablet) {
    const float lift = ShelfItemCamera::kLiftHeight * (director().isTablet() ? 2 : 1);
    album->tap();
    EXPECT_EQ(sound.effectsPlayed("detail_album.caf").size(), 1u);
    // Long enough for the lift, the request and, on a phone, the return as well, so only a tablet
    // still shows the button raised here.
    host->stepSeconds(2);
    ASSERT_EQ(delegate->requests.size(), 1u);
    EXPECT_EQ(delegate->requests[0].what, "library");
    EXPECT_EQ(delegate->from, album.get());
    if (director().isTablet()) {
        EXPECT_TRUE(lifted(*album, lift)) << "held up until the library closes";
        album->restoreThumbnail();
        host->stepSeconds(ShelfItemCamera::kLiftTime + 0.05);
    }
    EXPECT_TRUE(atRest(*album));
}

TEST_P(ShelfItemCameraTest, ALongPressOnlyLiftsWhileHeld) {
    const float lift = ShelfItemCamera::kLiftHeight * (director().isTablet() ? 2 : 1);
    camera->longPressBegan();
    // Held well past the time at which a tap would have sent its request, so the empty log at the
    // end means something.
    host->stepSeconds(1.5);
    EXPECT_TRUE(lifted(*camera, lift));
    camera->longPressEnded();
    host->stepSeconds(ShelfItemCamera::kLiftTime + 0.05);
    EXPECT_TRUE(atRest(*camera));
    EXPECT_TRUE(delegate->requests.empty());
}

TEST_P(ShelfItemCameraTest, ARequestPendingWhenTheSceneGoesReachesNobody) {
    // Let go by the scene as it leaves...
    camera->tap();
    // Comes after the tap but before the request delay has run out, so a request is still waiting.
    camera->removeDelegate();
    host->stepSeconds(1.5);
    EXPECT_TRUE(delegate->requests.empty());
    // ...or freed with it: the button holds it weakly.
    album->tap();
    delegate.reset();
    host->stepSeconds(1.5);
    // An empty result shows that the button did not keep the delegate alive. The log went with the
    // delegate, so it cannot be read here.
    EXPECT_FALSE(album->delegate());
}

TEST_P(ShelfItemCameraTest, AnUnknownSourceAsksForNothing) {
    // 7 stands for a source that is neither kCamera nor kPhotoLibrary.
    auto other = ShelfItemCamera::create("camera.png", "thumb_shadow.png", 7, delegate, layer);
    page->addItem(other, false);
    other->tap();
    host->stepSeconds(1.5);
    EXPECT_TRUE(delegate->requests.empty());
}

INSTANTIATE_TEST_SUITE_P(Devices, ShelfItemCameraTest, ::testing::Values("phone", "tablet"));

}  // namespace
