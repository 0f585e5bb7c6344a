/*
 * Tests CapturePhotoLayer in two ways: its static helpers as plain functions on tables of numbers,
 * and the whole scene on the test host with a fake camera. A scene test sets the outline and work
 * surface in GameManager, shows the layer with open(), presses its buttons by direct calls, plays
 * the camera's answer by running the pending callback by hand, and uses leftFor() to follow the
 * scene to the loading screen. GameManager is shared by the layer, the tests and the loading
 * screen, so the garment must be set before the layer is built, and the fixture clears the photo
 * state first and puts it back after.
 */
#include "game/render/PatternTextures.h"
#include "game/scenes/CapturePhotoLayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/Texture2D.h"
#include "game/app/AppDelegate.h"
#include "game/app/LoadTexturesDelegate.h"
#include "game/app/LoadingLayer.h"
#include "game/render/UIViewWrapper.h"
#include "game/scenes/LiveCamera.h"
#include "game/state/GameManager.h"
#include "game/workbench/GarmentOutline.h"
#include "game/workbench/WorkSurfaceIndex.h"
#include "platform/camera/CameraQuery.h"
#include "tests/game/scenes/FakeCamera.h"
#include "tests/game/scenes/SceneFixture.h"

namespace {

using game::CapturePhotoLayer;
using game::GameManager;
using game::LoadingLayer;
using Screen = CapturePhotoLayer::Screen;
using platform::CapturePreset;

// Width and height in points, pixels per point, and whether it is a tablet. Within the phone or
// tablet pair the points stay the same, so any difference in a result comes from the scale.
const Screen kPhone{320, 480, 1, false};
const Screen kPhoneHd{320, 480, 2, false};
const Screen kTall{320, 568, 2, false};
const Screen kTablet{768, 1024, 1, true};
const Screen kTabletHd{768, 1024, 2, true};

// ---- Geometry, without a scene

TEST(FabricCameraGeometry, MaskWindowPerDeviceWithTheTallPhonesShift) {
    // x and y are the window's top left corner counted from the mask's top, offsetTop is what the
    // workbench is told; the two heights part only on the 568-point phone. Across, x is half of
    // what the scaled outline leaves free: (768 - 400) / 2 = 184 on the tablet, (320 - 160) / 2 =
    // 80 at board scale 0.8.
    const struct {
        const char* device;
        engine::Size mask, outline;
        float scale;
        bool tablet;
        float x, y, width, height, offsetTop;
    } cases[] = {
        // 26 + (290 - 250) / 2 = 46 from the top; centred across the 320 points.
        {"phone", {320, 480}, {200, 250}, 1, false, 60, 46, 200, 250, 46},
        // The same garment on a 568-point phone: drawn 44 lower, the workbench told 46.
        {"phone-tall", {320, 568}, {200, 250}, 1, false, 60, 90, 200, 250, 46},
        // At the board's scale of 0.8: 160 x 200, 26 + 45.
        {"phone, board scale 0.8", {320, 480}, {200, 250}, 0.8f, false, 80, 71, 160, 200, 71},
        // Tablets: 59 + (630 - 500) / 2 = 124, not twice the phone's numbers.
        {"tablet", {768, 1024}, {400, 500}, 1, true, 184, 124, 400, 500, 124},
        // No outline: an empty window in the middle of the band.
        {"no outline", {320, 480}, {0, 0}, 1, false, 160, 171, 0, 0, 171},
    };
    for (const auto& c : cases) {
        // Names the row in each failure message, as the same checks run for each device.
        SCOPED_TRACE(c.device);
        const auto w = CapturePhotoLayer::maskWindow(c.mask, c.outline, c.scale, c.tablet);
        EXPECT_FLOAT_EQ(w.x, c.x);
        EXPECT_FLOAT_EQ(w.y, c.y);
        EXPECT_FLOAT_EQ(w.width, c.width);
        EXPECT_FLOAT_EQ(w.height, c.height);
        EXPECT_FLOAT_EQ(w.offsetTop, c.offsetTop);
    }
}

// The second argument of presetFor stands for the camera's own answer to whether it offers a
// preset. Only the last row refuses, and there the 2x tablet falls back from 1080 to 720 instead
// of ending up with nothing.
TEST(FabricCameraGeometry, PresetPerDeviceAndWhatTheCameraOffers) {
    const auto always = [](CapturePreset) { return true; };
    const auto never = [](CapturePreset) { return false; };
    const struct {
        const char* device;
        Screen screen;
        bool offersFullHd;
        CapturePreset preset;
    } cases[] = {
        {"phone 1x", kPhone, true, CapturePreset::vga()},
        {"phone 2x", kPhoneHd, true, CapturePreset::hd720()},
        {"phone-tall 2x", kTall, true, CapturePreset::hd720()},
        {"tablet 1x", kTablet, true, CapturePreset::hd720()},
        {"tablet 2x", kTabletHd, true, CapturePreset::hd1080()},
        {"tablet 2x, no 1080", kTabletHd, false, CapturePreset::hd720()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        EXPECT_EQ(
            CapturePhotoLayer::presetFor(
                c.screen, c.offersFullHd ? std::function<bool(CapturePreset)>(always) : never),
            c.preset);
    }
}

// The picture is scaled by the larger of the two ratios, so no edge of the screen stays bare and
// the surplus is cut evenly on both sides. For 480 x 640 on the phone, 480 / 640 = 0.75 beats 320
// / 480 = 0.67: the frame is 360 wide and starts at (320 - 360) / 2 = -20.
TEST(FabricCameraGeometry, PreviewFillsTheScreenWithTheCameraPicture) {
    // About 568.9 points, 88.9 more than the phone's 480, so the frame begins 44.4 above the
    // screen.
    const double tall = 320.0 * 16 / 9;   // a 9:16 picture across a phone
    // About 1820.4 points against the tablet's 768, so the frame begins 526.2 to the left of the
    // screen.
    const double wide = 1024.0 * 16 / 9;  // a 16:9 picture over a tablet's height
    const struct {
        const char* what;
        Screen screen;
        CapturePreset picture;
        platform::PlatformView::Rect frame;
    } cases[] = {
        // A portrait camera: 3:4 over the full height (0.75 H wide), 9:16 over the full width.
        {"phone, 3:4", kPhone, {480, 640}, {-20, 0, 360, 480}},
        {"phone, 9:16", kPhone, {720, 1280}, {0, (480 - tall) / 2, 320, tall}},
        {"tablet, 3:4", kTablet, {480, 640}, {0, 0, 768, 1024}},
        // The desktop's landscape cameras fill the height and lose their sides.
        {"phone, 4:3", kPhone, CapturePreset::vga(), {-160, 0, 640, 480}},
        {"tablet, 16:9", kTabletHd, CapturePreset::hd720(), {(768 - wide) / 2, 0, wide, 1024}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto f = CapturePhotoLayer::previewFrame(c.screen, c.picture);
        // Near rather than equal: 16 / 9 has no exact binary value, so the order of the arithmetic
        // can change the last digits.
        EXPECT_NEAR(f.x, c.frame.x, 1e-3);
        EXPECT_NEAR(f.y, c.frame.y, 1e-3);
        EXPECT_NEAR(f.width, c.frame.width, 1e-3);
        EXPECT_NEAR(f.height, c.frame.height, 1e-3);
    }
}

TEST(FabricCameraGeometry, TutorialPictureNamePerDevice) {
    EXPECT_EQ(CapturePhotoLayer::tutorialImageName(kPhone), "PhotoPatternTutorial-iPhone.jpg");
    // The tall picture needs both 568 points and 2x; at 1x the greater height makes no difference.
    EXPECT_EQ(CapturePhotoLayer::tutorialImageName({320, 568, 1, false}),
              "PhotoPatternTutorial-iPhone.jpg");
    EXPECT_EQ(CapturePhotoLayer::tutorialImageName(kPhoneHd), "PhotoPatternTutorial-iPhone-hd.jpg");
    EXPECT_EQ(CapturePhotoLayer::tutorialImageName(kTall), "PhotoPatternTutorial-iPhone5.jpg");
    // Tablet names run a step ahead of the phones': 1x already takes -hd, and 2x takes -hd2.
    EXPECT_EQ(CapturePhotoLayer::tutorialImageName(kTablet), "PhotoPatternTutorial-iPad-hd.jpg");
    EXPECT_EQ(CapturePhotoLayer::tutorialImageName(kTabletHd), "PhotoPatternTutorial-iPad-hd2.jpg");
    // A scale without a picture gives an empty name, not the nearest match.
    EXPECT_EQ(CapturePhotoLayer::tutorialImageName({320, 480, 3, false}), "");
}

// A still with one red pixel in its top left corner, the rest green.
platform::Picture markedStill(int width, int height, platform::Picture::Format format) {
    platform::Picture still;
    still.width = width;
    still.height = height;
    still.format = format;
    // Four bytes a pixel in both formats, with no padding at the end of a row, so byte 0 is the
    // top left corner.
    still.bytes.resize(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < still.bytes.size(); i += 4) {
        const bool red = i == 0;
        // Red is 250 in the corner and 10 elsewhere, so one channel of one pixel is enough to tell
        // where the corner went.
        std::uint8_t rgba[4] = {std::uint8_t(red ? 250 : 10), std::uint8_t(red ? 10 : 240), 20,
                                255};
        // Built as RGBA, then reordered: the corner is stored as 20, 10, 250, 0. A conversion that
        // forgot the swap would read red as 20, and one that copied the last byte would give a
        // fully clear picture.
        if (format == platform::Picture::Format::BGRx) {
            std::swap(rgba[0], rgba[2]);
            rgba[3] = 0;  // the unused byte
        }
        std::copy(rgba, rgba + 4, &still.bytes[i]);
    }
    return still;
}

TEST(FabricCameraStill, ColoursTurnedFromTheCameraAndUpsideDownTurnedHalfRound) {
    using Format = platform::Picture::Format;
    // The size is 4 x 3, not square, so that a mix-up of width and height shows.
    const auto upright = CapturePhotoLayer::imageFromStill(markedStill(4, 3, Format::BGRx), false);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->width, 4);
    EXPECT_EQ(upright->height, 3);
    EXPECT_EQ(upright->pixel(0, 0)[0], 250) << "red again";
    EXPECT_EQ(upright->pixel(0, 0)[3], 255) << "opaque, whatever the unused byte held";
    EXPECT_EQ(upright->pixel(1, 0)[1], 240);

    // Half a turn sends (x, y) to (3 - x, 2 - y), so the corner (0, 0) lands on (3, 2). A quarter
    // turn would make the picture 3 wide, which the width check rules out. The still is RGBA here,
    // so the other byte order is covered too.
    const auto turned = CapturePhotoLayer::imageFromStill(markedStill(4, 3, Format::RGBA), true);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->width, 4);
    EXPECT_EQ(turned->pixel(3, 2)[0], 250) << "the top left corner went to the bottom right";
    EXPECT_EQ(turned->pixel(0, 0)[0], 10);

    // A picture without any bytes gives null, which callers must be ready for.
    EXPECT_FALSE(CapturePhotoLayer::imageFromStill(platform::Picture{}, false));
}

// ---- The scene

// A workbench stand-in: the loading screen builds it when the camera scene leaves.
struct BenchStandIn : engine::LayerColor, game::LoadTexturesDelegate {
    void preloadTexturesWithTarget(const std::shared_ptr<game::PreloadTarget>& t) override {
        t->preloadedTextures();
    }
    void postInit() override {}
};

// An opaque rectangle as the garment's outline, `w` x `h` pixels.
std::shared_ptr<engine::Texture2D> rectangleOutline(engine::Director& director, int w, int h) {
    engine::Image image;
    image.width = w;
    image.height = h;
    // All four channels at 255 make every pixel opaque, so the whole rectangle counts as garment
    // and the window's edges follow from w and h alone.
    image.pixels.assign(std::size_t(w) * h * 4, 255);
    return engine::Texture2D::fromImage(std::move(image), director.glState());
}

class FabricCameraFixture : public testsupport::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // A fatal failure in the base's SetUp returns only from that function; without this check
        // the lines below could use a host that was not made.
        if (HasFatalFailure()) return;
        // The services keep bare pointers to the fake camera, which is a member of this fixture,
        // and to the host's views. TearDown sets them to null before either is gone.
        platform::Services::current().capture = &capture;
        platform::Services::current().views = &host->views();
        // Fixes the answer whatever machine the tests run on; TearDown takes it back with nullopt.
        platform::CameraQuery::setCameraAvailable(true);
        // A later launch: no tutorial unless a test asks for one.
        defaults.setInteger("number_of_launches", 2);
        // The builder captures this, so it has to be unregistered before the fixture is destroyed.
        // The count lets a test prove that no workbench was built.
        LoadingLayer::registerScene(LoadingLayer::kWorkBench, [this](const auto&) {
            ++benchesBuilt;
            return std::make_shared<BenchStandIn>();
        });
        auto& state = GameManager::sharedManager();
        // Listed in the order of the struct's fields: photo, didTakePhoto, captured. The last two
        // are both bool, so the compiler would not notice a swap.
        saved = {state.patternPhotoUnedited, state.didTakePhoto, state.hasCapturedPhotoPattern};
        state.patternPhotoUnedited.reset();
        state.didTakePhoto = false;
        state.hasCapturedPhotoPattern = false;
        // At scale 1 the window has the outline's own size in points, which keeps the expected
        // numbers simple.
        state.photoGarmentScale = 1;
    }
    void TearDown() override {
        // The order matters: the fixture's references go first, then an empty scene makes the
        // director let go of its own, and only afterwards are the camera and views taken from the
        // services. Stopping the camera may still need them.
        layer.reset();
        scene.reset();
        // TearDown also runs after a failed SetUp, when there may be no host.
        if (host) {
            director().runWithScene(engine::Scene::create());
            host->step(2);
        }
        auto& state = GameManager::sharedManager();
        state.patternPhotoUnedited = saved.photo;
        state.didTakePhoto = saved.didTakePhoto;
        state.hasCapturedPhotoPattern = saved.captured;
        state.shirtBodyOutline.reset();
        state.selectedWorkSurface = 1;
        platform::Services::current().capture = nullptr;
        platform::Services::current().views = nullptr;
        platform::CameraQuery::setCameraAvailable(std::nullopt);
        LoadingLayer::unregisterScene(LoadingLayer::kWorkBench);
        SceneFixture::TearDown();
    }

    // The camera scene for a shirt of `w` x `h` points, shown at once; entered as after the
    // loading screen's fade.
    void open(int w = 200, int h = 250) {
        // The surface and its outline are chosen before the layer exists, because the mask is cut
        // from the outline of the surface selected at that time.
        auto& state = GameManager::sharedManager();
        state.selectedWorkSurface = game::WorkSurfaceShirtBody;
        const float s = director().contentScaleFactor();
        // Textures are measured in pixels: 200 x 250 points become 400 x 500 pixels on a 2x
        // screen.
        state.shirtBodyOutline = rectangleOutline(director(), int(w * s), int(h * s));
        layer = CapturePhotoLayer::layer();
        scene = show(layer);
        // A fatal failure here ends open() only; the test that called it carries on.
        ASSERT_TRUE(scene);
        host->step(2);
    }

    // True only when both are enabled, so a false answer means that at least one of them is off.
    bool buttonsEnabled() const {
        return layer->shutterButton()->isEnabled() && layer->backButton()->isEnabled();
    }
    // An empty pointer counts as not running, so this can be asked before a camera has been made.
    bool cameraRunning() const { return capture.running && *capture.running; }
    // The loading screen the scene left for, once the fade to it has run.
    std::shared_ptr<LoadingLayer> leftFor() {
        std::shared_ptr<LoadingLayer> found;
        stepUntil(
            [&] {
                // Asked again on each step, since the fade changes which scene is running; there
                // may be none for a moment.
                const auto& running = director().runningScene();
                if (!running) return false;
                for (const auto& child : running->children())
                    if (auto loading = std::dynamic_pointer_cast<LoadingLayer>(child))
                        found = loading;
                return found != nullptr;
            },
            10);
        // Null if no loading screen came up within the limit, so callers assert on the result
        // before using it.
        return found;
    }

    testsupport::FakeCapture capture;
    std::shared_ptr<CapturePhotoLayer> layer;
    std::shared_ptr<engine::Scene> scene;
    int benchesBuilt = 0;
    struct {
        std::shared_ptr<engine::Image> photo;
        bool didTakePhoto = false, captured = false;
    } saved;
};

TEST_F(FabricCameraFixture, TheMaskHasTheGarmentsWindowWhereTheWorkbenchIsTold) {
    open(200, 250);
    const auto& mask = layer->cameraBg()->texture();
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->pixelsWide(), 320);
    EXPECT_EQ(mask->pixelsHigh(), 480) << "exactly the screen";
    EXPECT_FLOAT_EQ(GameManager::sharedManager().photoGarmentOffsetTop, 46);
    // Rows from the mask's top: the window runs from row 46 to 296, columns 60 to 260.
    const engine::Image pixels = testsupport::readTexture(*mask);
    const auto alpha = [&](int x, int y) { return int(pixels.pixel(x, y)[3]); };
    // The probes lie 2 to 4 pixels from an edge, inside and outside. Were the window 5 too low, it
    // would start at 51 and row 50 would be opaque; 5 too high, it would start at 41 and row 42
    // would be clear.
    EXPECT_EQ(alpha(160, 50), 0) << "clear inside the window";
    EXPECT_EQ(alpha(62, 292), 0);
    EXPECT_EQ(alpha(160, 42), 255) << "opaque above it";
    EXPECT_EQ(alpha(160, 300), 255) << "and below it";
    EXPECT_EQ(alpha(56, 100), 255) << "and beside it";
    // The mask stands over the whole screen, with the buttons in the strip at the bottom.
    EXPECT_EQ(layer->cameraBg()->position(), (engine::Vec2{160, 240}));
    EXPECT_EQ(layer->shutterButton()->position(), (engine::Vec2{160, 80}));
    // The button's position depends on the width of its picture, so the width is read here instead
    // of written down: a picture 40 wide would give x = 160 - 80 - 20 = 60.
    const float b = layer->backButton()->children().front()->contentSize().width;
    EXPECT_EQ(layer->backButton()->position(), (engine::Vec2{160 - 80 - b / 2, 80}));
}

TEST_F(FabricCameraFixture, NoOutlineGivesAMaskWithoutAWindow) {
    auto& state = GameManager::sharedManager();
    state.selectedWorkSurface = game::WorkSurfaceShirtArms;  // both sleeves bare
    state.shirtArmsOutline.reset();
    layer = CapturePhotoLayer::layer();
    scene = show(layer);
    ASSERT_TRUE(scene);
    host->step(2);
    const engine::Image pixels = testsupport::readTexture(*layer->cameraBg()->texture());
    // With steps of 7, a window at least 7 pixels wide and high cannot slip between the probes.
    // ASSERT stops at the first hit rather than reporting thousands.
    for (int y = 0; y < pixels.height; y += 7)
        for (int x = 0; x < pixels.width; x += 7)
            ASSERT_EQ(pixels.pixel(x, y)[3], 255) << x << "," << y;
    EXPECT_TRUE(buttonsEnabled()) << "the way back is there";
}

TEST_F(FabricCameraFixture, TheCameraStartsOnEntryWithTheStateTheWorkbenchReads) {
    auto& state = GameManager::sharedManager();
    state.hasTappedOnCamera = false;
    // Compared as a difference, because the counter lives in the shared GameManager and may not
    // start at zero.
    const int visits = state.numberOfVisitsToWorkbench;
    open();
    EXPECT_TRUE(state.hasTappedOnCamera);
    EXPECT_EQ(state.numberOfVisitsToWorkbench, visits + 1);
    ASSERT_TRUE(layer->camera());
    EXPECT_TRUE(cameraRunning());
    EXPECT_EQ(layer->camera()->session()->preset(), CapturePreset::vga());
    EXPECT_EQ(capture.view->frame(), (platform::PlatformView::Rect{-160, 0, 640, 480}));
    EXPECT_EQ(layer->camera()->wrapper()->parent(), layer.get());
    EXPECT_EQ(layer->cameraOverlay()->parent(), layer.get());
    EXPECT_TRUE(buttonsEnabled());
    EXPECT_FALSE(layer->tutorial());
}

TEST_F(FabricCameraFixture, AStillIsKeptForTheWorkbenchAfterOneFlash) {
    open();
    // The fake camera holds the callback in pending instead of answering, which leaves the scene
    // waiting until the test delivers a picture.
    layer->capturePhoto();
    EXPECT_FALSE(buttonsEnabled());
    // Set by the press itself, before any picture has arrived; a failed capture has to take it
    // back.
    EXPECT_TRUE(GameManager::sharedManager().hasCapturedPhotoPattern);
    ASSERT_EQ(capture.pending->size(), 1u);
    // Both buttons do nothing while the press is under way.
    layer->capturePhoto();
    // One pending request and no curtain show that the second press and the way back were both
    // ignored, not queued.
    layer->pressedCancelButton();
    EXPECT_EQ(capture.pending->size(), 1u);
    EXPECT_FALSE(layer->curtain()) << "no fade to black from the back button";

    // Plays the camera's answer. The photo, the flag and the white curtain are checked without a
    // frame in between, so they must be in place when the callback returns.
    capture.pending->front()(
        std::make_shared<platform::Picture>(markedStill(64, 48, platform::Picture::Format::BGRx)));
    auto& state = GameManager::sharedManager();
    ASSERT_TRUE(state.patternPhotoUnedited);
    EXPECT_EQ(state.patternPhotoUnedited->width, 64);
    EXPECT_EQ(state.patternPhotoUnedited->pixel(0, 0)[0], 250);
    EXPECT_TRUE(state.didTakePhoto);
    ASSERT_TRUE(layer->curtain());
    EXPECT_EQ(layer->curtain()->color(), (engine::Color3B{255, 255, 255}));
    const auto loading = leftFor();
    ASSERT_TRUE(loading);
    EXPECT_EQ(loading->nextSceneName(), LoadingLayer::kWorkBench);
    EXPECT_EQ(loading->transitionColor(), (engine::Color4B{255, 255, 255, 255}));
    EXPECT_FALSE(loading->loader());
    EXPECT_FALSE(cameraRunning());
}

TEST_F(FabricCameraFixture, AStillArrivingUpsideDownIsTurnedHalfRoundForTheWorkbench) {
    // The still's top left is red; where it lands in the kept picture tells the turn.
    const struct {
        game::Orientation orientation;
        int x, y;
    } cases[] = {
        {game::kOrientationPortrait, 0, 0},
        {game::kOrientationPortraitUpsideDown, 63, 47},
    };
    for (const auto& c : cases) {
        open();
        layer->capturePhoto();
        ASSERT_EQ(capture.pending->size(), 1u);
        // Changed after the press and before the still arrives, so the turn has to follow the
        // orientation at delivery, not the one at the press.
        game::AppDelegate::setInterfaceOrientation(c.orientation);
        capture.pending->front()(std::make_shared<platform::Picture>(
            markedStill(64, 48, platform::Picture::Format::BGRx)));
        // Put back before any assertion can leave the test, as the orientation is static and would
        // reach later tests.
        game::AppDelegate::setInterfaceOrientation(game::kOrientationPortrait);
        const auto& photo = GameManager::sharedManager().patternPhotoUnedited;
        ASSERT_TRUE(photo) << c.orientation;
        EXPECT_EQ(photo->width, 64);
        EXPECT_EQ(photo->height, 48);
        EXPECT_EQ(photo->pixel(c.x, c.y)[0], 250) << c.orientation;
        // The opposite corner must be plain: with (63, 47) red, (0, 0) has to read 10. This rules
        // out a picture that is red all over.
        EXPECT_EQ(photo->pixel(63 - c.x, 47 - c.y)[0], 10) << c.orientation;
        ASSERT_TRUE(leftFor());
        layer.reset();
        scene.reset();
    }
}

TEST_F(FabricCameraFixture, AFailedCaptureFlashesAndReturnsWithoutAPhoto) {
    auto& state = GameManager::sharedManager();
    // An empty image is enough, since the check below compares pointers: the very same object has
    // to survive the failed capture.
    const auto earlier = std::make_shared<engine::Image>();
    state.patternPhotoUnedited = earlier;
    open();
    layer->capturePhoto();
    ASSERT_EQ(capture.pending->size(), 1u);
    // Null is how the camera reports that it got no picture.
    capture.pending->front()(nullptr);
    EXPECT_FALSE(state.didTakePhoto) << "the workbench's next picture is no camera photo";
    EXPECT_FALSE(state.hasCapturedPhotoPattern);
    EXPECT_EQ(state.patternPhotoUnedited, earlier);
    ASSERT_TRUE(layer->curtain());
    EXPECT_EQ(layer->curtain()->color(), (engine::Color3B{255, 255, 255}));
    const auto loading = leftFor();
    ASSERT_TRUE(loading);
    EXPECT_EQ(loading->nextSceneName(), LoadingLayer::kWorkBench);
}

TEST_F(FabricCameraFixture, WithoutACameraTheShutterReturnsAtOnceAndTheWayBackWorks) {
    const struct {
        const char* what;
        bool device, input;
    } cases[] = {{"no camera", false, true}, {"a camera that cannot be opened", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each kind of missing camera is left once by the shutter and once by the back button,
        // four visits in all, and each ends at the workbench.
        for (bool shutter : {true, false}) {
            platform::CameraQuery::setCameraAvailable(c.device);
            capture.withInput = c.input;
            open();
            EXPECT_TRUE(buttonsEnabled());
            if (shutter) {
                layer->capturePhoto();
                // No still to wait for: the flash is up at once.
                ASSERT_TRUE(layer->curtain());
                EXPECT_EQ(layer->curtain()->color(), (engine::Color3B{255, 255, 255}));
                EXPECT_FALSE(GameManager::sharedManager().didTakePhoto);
                EXPECT_FALSE(GameManager::sharedManager().hasCapturedPhotoPattern);
            } else {
                layer->pressedCancelButton();
                ASSERT_TRUE(layer->curtain());
                EXPECT_EQ(layer->curtain()->color(), (engine::Color3B{0, 0, 0}));
            }
            const auto loading = leftFor();
            ASSERT_TRUE(loading);
            EXPECT_EQ(loading->nextSceneName(), LoadingLayer::kWorkBench);
            // The loading screen carries on in the curtain's colour: white, 255, after the
            // shutter, and black, 0, after the back button.
            EXPECT_EQ(loading->transitionColor().r, shutter ? 255 : 0);
            layer.reset();
            scene.reset();
        }
    }
}

TEST_F(FabricCameraFixture, TheCameraStopsWhenTheSceneIsLeftAndALateStillTouchesNothing) {
    open();
    layer->capturePhoto();
    ASSERT_EQ(capture.pending->size(), 1u);
    // A copy, so that the callback can still be run once the layer is gone.
    auto done = capture.pending->front();
    // Makes sure there is a preview to begin with; otherwise finding none later would prove
    // nothing.
    ASSERT_FALSE(host->views().views().empty());
    director().runWithScene(engine::Scene::create());
    host->step(2);
    EXPECT_FALSE(cameraRunning()) << "stopped on leaving";
    EXPECT_TRUE(host->views().views().empty()) << "the preview left the window";
    // With the scene already replaced, these should be the last references. The callback below
    // then runs without its layer, so it must neither keep the layer alive nor reach into it.
    layer.reset();
    scene.reset();
    host->step(2);
    done(std::make_shared<platform::Picture>(markedStill(8, 8, platform::Picture::Format::RGBA)));
    host->step(2);
    EXPECT_FALSE(GameManager::sharedManager().patternPhotoUnedited);
    EXPECT_FALSE(GameManager::sharedManager().didTakePhoto);
    EXPECT_EQ(benchesBuilt, 0);
}

TEST_F(FabricCameraFixture, TheCameraStopsWhenTheSceneIsFreedWithoutLeavingTheStage) {
    auto& state = GameManager::sharedManager();
    state.selectedWorkSurface = game::WorkSurfaceShirtBody;
    state.shirtBodyOutline = rectangleOutline(director(), 100, 100);
    auto alone = CapturePhotoLayer::layer();
    // The two steps are called by hand because the layer is never put into a scene. It gets no
    // call for leaving the stage, so its destruction is the only thing left to stop the camera.
    alone->postInit();
    alone->onEnterTransitionDidFinish();
    ASSERT_TRUE(cameraRunning());
    // Frees the layer only if nothing else owns it; a camera callback with a strong reference
    // would keep it, and the camera, going.
    alone.reset();
    EXPECT_FALSE(cameraRunning());
}

// The room's real shirt outline over a camera that shows one colour, on each device: the
// camera shows through the shirt's window and nowhere else, where the workbench is told.
class FabricCameraScreens : public FabricCameraFixture,
                            public ::testing::WithParamInterface<const char*> {
protected:
    std::string deviceName() const override { return GetParam(); }
};

TEST_P(FabricCameraScreens, TheCameraShowsThroughTheShirtsWindowOnly) {
    auto& state = GameManager::sharedManager();
    state.characterName = "girl";
    state.resetGame(game::PatternTextures::plainColour);
    leaveRoomForBench("girl");
    ASSERT_TRUE(state.shirtBodyOutline);
    const float s = director().contentScaleFactor();
    // Turns the texture's pixels into points, the unit of the offset and of the window's height
    // below.
    const engine::Size outline = state.shirtBodyOutline->contentSize(s);
    const bool tablet = director().isTablet();
    // Replaces the fixture's scale of 1, since the real shirt has to be fitted to the device's
    // band.
    state.photoGarmentScale = game::GarmentOutline::scaleFactorForHeight(outline.height, tablet);
    state.selectedWorkSurface = game::WorkSurfaceShirtBody;

    auto magenta = std::make_shared<platform::Picture>();
    magenta->width = 8;
    magenta->height = 6;
    // 8 x 6 = 48 pixels of one colour that is meant to stand out from the mask and buttons.
    for (int i = 0; i < 48; ++i) magenta->bytes.insert(magenta->bytes.end(), {230, 0, 200, 255});
    // Handed over before the layer is built, so that the picture is there when the camera starts.
    capture.live = std::make_shared<platform::LivePicture>();
    capture.live->publish(magenta);

    layer = CapturePhotoLayer::layer();
    scene = show(layer);
    ASSERT_TRUE(scene);
    host->step(2);
    const engine::Image shot = host->readWindow();
    EXPECT_TRUE(host->screenshot(testsupport::shotPath("fabric_camera_" + deviceName() + ".png")));

    const float H = director().winSize().height, W = director().winSize().width;
    // On the 568-point phone the window is drawn 44 points lower than the workbench is told, so
    // the shift is added back to find it on the screen.
    const float top = state.photoGarmentOffsetTop + (!tablet && H == 568 ? 44 : 0);
    const float height = outline.height * state.photoGarmentScale;
    // Takes points from the top left. The limits leave some room around 230, 0, 200 for rounding
    // and blending.
    auto at = [&](float x, float yFromTop) {
        const std::uint8_t* p = shot.pixel(int(x * s), int(yFromTop * s));
        return p[0] > 200 && p[1] < 40 && p[2] > 170;
    };
    EXPECT_TRUE(at(W / 2, top + height / 2)) << "the shirt's middle shows the camera";
    EXPECT_FALSE(at(W / 2, top - 4)) << "above the shirt";
    EXPECT_FALSE(at(W / 2, top + height + 4)) << "below the shirt";
    EXPECT_FALSE(at(4, top + height / 2)) << "beside it";
    // The shutter sits 80 points above the bottom edge, 160 on a tablet, and must cover the camera
    // picture there.
    EXPECT_FALSE(at(W / 2, H - 80 * (tablet ? 2 : 1))) << "the shutter";
}

INSTANTIATE_TEST_SUITE_P(Devices, FabricCameraScreens,
                         ::testing::Values("phone", "phone-tall", "tablet"), [](const auto& info) {
                             // GoogleTest does not accept a dash in a test name, so phone-tall
                             // becomes phone_tall.
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

class FabricTutorialFixture : public FabricCameraFixture {
protected:
    void SetUp() override {
        FabricCameraFixture::SetUp();
        // Has to follow the base's SetUp, which stores 2 and so turns the tutorial off.
        defaults.setInteger("number_of_launches", 1);
    }
};

TEST_F(FabricTutorialFixture, FirstVisitTheCameraWaitsForTheTutorialOrItsEnd) {
    open();
    ASSERT_TRUE(layer->tutorial()) << "phone 1x has its picture";
    EXPECT_TRUE(layer->tutorialShowing());
    EXPECT_FALSE(layer->camera());
    EXPECT_FALSE(buttonsEnabled());
    // Built 2 frames ago: left alone, the camera starts 7.4 s after the scene was built.
    host->stepSeconds(7.1 - 0.1);
    EXPECT_TRUE(layer->tutorialShowing());
    // Now a little past 7.2 s: the tutorial has gone at 7.1, and the camera is not due until 7.4.
    host->stepSeconds(0.2);
    EXPECT_FALSE(layer->tutorialShowing());
    EXPECT_FALSE(layer->camera());
    // Past 7.45 s in all, just beyond the camera's start.
    host->stepSeconds(0.25);
    ASSERT_TRUE(layer->camera());
    EXPECT_TRUE(cameraRunning());
    EXPECT_TRUE(buttonsEnabled());
}

TEST_F(FabricTutorialFixture, ATapOnTheTutorialStartsTheCamera0_3sLater) {
    open();
    ASSERT_TRUE(layer->tutorialShowing());
    layer->dismissTutorial();
    // Disabled at once, so a second tap cannot dismiss it again while the camera is on its way.
    EXPECT_FALSE(layer->tutorial()->isEnabled());
    // The checks at 0.25 and 0.35 s enclose the expected 0.3 s.
    host->stepSeconds(0.25);
    EXPECT_FALSE(layer->camera());
    host->stepSeconds(0.1);
    EXPECT_TRUE(layer->camera());
    // The old dismissal does not come back.
    host->stepSeconds(8);
    EXPECT_TRUE(buttonsEnabled());
}

TEST_F(FabricTutorialFixture, NoTutorialAfterAFabricPhotoOrWithoutItsPicture) {
    GameManager::sharedManager().hasCapturedPhotoPattern = true;
    open();
    EXPECT_FALSE(layer->tutorial());
    EXPECT_TRUE(layer->camera());
    layer.reset();
    scene.reset();
    // Cleared again, or the earlier photo alone would keep the tutorial away and the bare bundle
    // would not be put to the test.
    GameManager::sharedManager().hasCapturedPhotoPattern = false;

    // A bundle without the tutorial pictures: the camera starts at once, not 7.4 s later.
    const std::string bare = temp.file("bare_bundle");
    std::filesystem::create_directories(bare);
    for (const auto& entry : std::filesystem::directory_iterator(files->bundlePath())) {
        const std::string name = entry.path().filename().string();
        // rfind from position 0 matches only at the start of the name, so just the tutorial
        // pictures are left out; the rest is linked, not copied.
        if (name.rfind("PhotoPatternTutorial", 0) == 0) continue;
        std::filesystem::create_symlink(entry.path(), bare + "/" + name);
    }
    // The services hold a pointer to the files object, so they end before it is replaced.
    services.reset();
    files = std::make_unique<platform::RootedFiles>(temp.path(), bare);
    services = std::make_unique<platform::ScopedServices>(
        platform::Services{&host->runLoop(), &notifications, &defaults, files.get(), &device});
    // The new set is made without a camera or views, so both are filled in again before the scene
    // opens.
    platform::Services::current().capture = &capture;
    platform::Services::current().views = &host->views();
    open();
    EXPECT_FALSE(layer->tutorial());
    EXPECT_TRUE(layer->camera());
    EXPECT_TRUE(buttonsEnabled());
}

TEST_F(FabricCameraFixture, TheLoadingScreenBuildsItForTheCurrentBoard) {
    auto& state = GameManager::sharedManager();
    state.selectedWorkSurface = game::WorkSurfaceShirtBody;
    state.shirtBodyOutline = rectangleOutline(director(), 100, 100);
    CapturePhotoLayer::registerScene();
    auto loading = LoadingLayer::transitionToPhotoPatternWithColor({0, 0, 0, 255}, false);
    ASSERT_TRUE(loading);
    director().runWithScene(loading);
    host->stepSeconds(1);
    std::shared_ptr<CapturePhotoLayer> built;
    for (const auto& child : director().runningScene()->children())
        if (auto l = std::dynamic_pointer_cast<CapturePhotoLayer>(child)) built = l;
    // Done before the assertion, so that a failure cannot leave the scene registered for later
    // tests.
    LoadingLayer::unregisterScene(LoadingLayer::kPhotoPattern);
    ASSERT_TRUE(built);
    EXPECT_TRUE(built->camera());
    // 26 + 190 / 2 = 121 for the 100-point outline, which shows that the layer built by the
    // loading screen measured the current board.
    EXPECT_FLOAT_EQ(state.photoGarmentOffsetTop, 26 + (290 - 100) / 2.f);
}

}  // namespace
