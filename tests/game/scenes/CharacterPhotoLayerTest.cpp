#include "game/scenes/CharacterPhotoLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/base/Scheduler.h"
#include "engine/input/PanGestureRecognizer.h"
#include "engine/input/PinchGestureRecognizer.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "engine/textures/SpriteFrameCache.h"
#include "game/MivoSpriggle/QKMixpanel.h"
#include "game/app/AppDelegate.h"
#include "game/characters/Character.h"
#include "game/characters/Head.h"
#include "game/render/QKFileUtils.h"
#include "game/render/UIViewWrapper.h"
#include "game/scenes/FramedPicture.h"
#include "game/scenes/LiveCamera.h"
#include "game/state/GameManager.h"
#include "platform/album/PhotoAlbum.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/camera/CameraQuery.h"
#include "platform/camera/CaptureSession.h"
#include "platform/runloop/OffThreadWork.h"
#include "tests/game/scenes/FakeCamera.h"
#include "tests/game/scenes/RoomFixture.h"

namespace {

using game::CharacterPhotoLayer;
using Layout = CharacterPhotoLayer::Layout;
using engine::GestureState;

// ---- The layout on each device, without a scene

struct LayoutCase {
    const char* device;
    Layout layout;
    float offsetTop, minScale;
    // The figure's bounds at scale 0.6.
    float minX, maxX, minY, maxY;
};

TEST(CharacterPhotoLayout, BandScaleFloorAndFigureBoundsPerDevice) {
    const LayoutCase cases[] = {
        // 320 x 480: the square from y 123 to 443; the 120 x 410 box at 0.6 is 72 x 246.
        {"phone 1x", {320, 480, 1, false}, 37, 0.35f, 10 - 36, 310 + 36, 133 - 123, 433 + 123},
        {"phone 2x", {320, 480, 2, false}, 37, 0.27f, 10 - 36, 310 + 36, 133 - 123, 433 + 123},
        {"phone-tall", {320, 568, 2, false}, 80, 0.27f, 10 - 36, 310 + 36, 178 - 123, 478 + 123},
        {"tablet", {768, 1024, 1, true}, 44, 0.27f, 20 - 72, 748 + 72, 232 - 246, 960 + 246},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.device);
        EXPECT_EQ(Layout::offsetTopFor(c.layout.height, c.layout.tablet), c.offsetTop);
        EXPECT_FLOAT_EQ(c.layout.minScale(), c.minScale);
        const auto b = CharacterPhotoLayer::boundsFor(c.layout, 0.6f, 0.6f);
        EXPECT_NEAR(b.minX, c.minX, 1e-3);
        EXPECT_NEAR(b.maxX, c.maxX, 1e-3);
        EXPECT_NEAR(b.minY, c.minY, 1e-3);
        EXPECT_NEAR(b.maxY, c.maxY, 1e-3);
    }
    EXPECT_EQ(Layout::offsetTopFor(600, false), 0) << "an unknown phone has no band";
}

// A still in two colours, red rows over green rows: where the red ends tells where the still
// was cut.
platform::Picture markerStill(int width, int height, int redRows,
                              platform::Picture::Format format = platform::Picture::Format::RGBA) {
    platform::Picture still;
    still.width = width;
    still.height = height;
    still.format = format;
    still.bytes.resize(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &still.bytes[(std::size_t(y) * width + x) * 4];
            const bool red = y < redRows;
            p[0] = red ? 255 : 0;
            p[1] = red ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
            if (format == platform::Picture::Format::BGRx) std::swap(p[0], p[2]);
        }
    return still;
}

bool reddish(const std::uint8_t* p) {
    return p[0] > 200 && p[1] < 60;
}

TEST(CharacterPhotoStill, FilledIntoTheWindowCentredWithTheBandCutOff) {
    const Layout phone{320, 480, 1, false};
    // A portrait still of exactly the window's shape: only the band's 37 rows go.
    {
        const auto image =
            CharacterPhotoLayer::backgroundFromStill(markerStill(320, 480, 40), phone);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, 320);
        EXPECT_EQ(image->height, 480 - 37);
        EXPECT_TRUE(reddish(image->pixel(5, 1))) << "rows 37 to 39 of the still stay red";
        EXPECT_FALSE(reddish(image->pixel(5, 4)));
    }
    // A landscape still (BGRx, as the camera gives it) of 640 x 480 fills the 320 x 480
    // window at scale 1: its sides are cut, not its rows.
    {
        const auto image = CharacterPhotoLayer::backgroundFromStill(
            markerStill(640, 480, 40, platform::Picture::Format::BGRx), phone);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, 320);
        EXPECT_TRUE(reddish(image->pixel(160, 1))) << "colours turned from BGRx";
        EXPECT_EQ(image->pixel(160, 1)[3], 255);
    }
    // At scale 2 the pixels double.
    const Layout sharp{320, 568, 2, false};
    const auto image = CharacterPhotoLayer::backgroundFromStill(markerStill(720, 1280, 10), sharp);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 640);
    EXPECT_EQ(image->height, (568 - 80) * 2);

    EXPECT_FALSE(CharacterPhotoLayer::backgroundFromStill(platform::Picture{}, phone))
        << "an empty still gives no background";
}

// The photo's camera picture is what the preview showed in the square: a red column and a red
// row of the camera's picture land in the photo where the preview put them on screen, on each
// device at the size its camera gives. A photo cut differently would show the picture shifted.
TEST(CharacterPhotoStill, TheStillIsCutWhereThePreviewShowedIt) {
    const struct {
        const char* device;
        Layout layout;
        platform::CapturePreset picture;
    } cases[] = {
        {"phone", {320, 480, 1, false}, platform::CapturePreset::vga()},
        {"phone at 2", {320, 480, 2, false}, platform::CapturePreset::hd720()},
        {"phone-tall", {320, 568, 1, false}, platform::CapturePreset::vga()},
        {"phone-tall at 2", {320, 568, 2, false}, platform::CapturePreset::hd720()},
        {"tablet", {768, 1024, 1, true}, platform::CapturePreset::hd720()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        const int pw = c.picture.width, ph = c.picture.height;
        const auto frame =
            game::LiveCamera::fillFrame({c.layout.width, c.layout.height}, c.picture);
        // Picture column and row under the square's middle on screen, in view points (y down).
        const double midX = c.layout.width / 2 + 37,
                     midY = c.layout.offsetTop() + c.layout.width / 3;
        const int column = int((midX - frame.x) / frame.width * pw);
        const int row = int((midY - frame.y) / frame.height * ph);
        ASSERT_TRUE(column > 8 && column < pw - 8 && row > 8 && row < ph - 8);
        platform::Picture still;
        still.width = pw;
        still.height = ph;
        still.format = platform::Picture::Format::RGBA;
        still.bytes.assign(std::size_t(pw) * ph * 4, 0);
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) {
                std::uint8_t* p = &still.bytes[(std::size_t(y) * pw + x) * 4];
                const bool marked = (x >= column && x < column + 4) || (y >= row && y < row + 4);
                p[0] = marked ? 255 : 0;
                p[1] = marked ? 0 : 255;
                p[3] = 255;
            }
        const auto image = CharacterPhotoLayer::backgroundFromStill(still, c.layout);
        ASSERT_TRUE(image);
        // Where the preview shows the marks' middles, in the photo's pixels.
        const double s = c.layout.contentScale;
        const int x = int(std::lround((frame.x + (column + 2) * frame.width / pw) * s));
        const int y =
            int(std::lround((frame.y + (row + 2) * frame.height / ph - c.layout.offsetTop()) * s));
        const int across = int(std::lround(frame.width / pw * s * 4));  // the marks' width
        const int away = across / 2 + 3;
        EXPECT_TRUE(reddish(image->pixel(x, 5))) << "the column at " << x;
        EXPECT_FALSE(reddish(image->pixel(x - away, 5)));
        EXPECT_FALSE(reddish(image->pixel(x + away, 5)));
        EXPECT_TRUE(reddish(image->pixel(5, y))) << "the row at " << y;
        EXPECT_FALSE(reddish(image->pixel(5, y - away)));
        EXPECT_FALSE(reddish(image->pixel(5, y + away)));
    }
}

// A tablet held upside down gets its stills the other way up: half a turn puts them right, so
// the still's top left corner ends at the photo's bottom right. Upright, nothing turns.
TEST(CharacterPhotoStill, UpsideDownStillsAreTurnedHalfRound) {
    platform::Picture still;
    still.width = 320;
    still.height = 480;
    still.bytes.resize(std::size_t(still.width) * still.height * 4);
    for (int y = 0; y < still.height; ++y)
        for (int x = 0; x < still.width; ++x) {
            std::uint8_t* p = &still.bytes[(std::size_t(y) * still.width + x) * 4];
            const bool corner = x < 100 && y < 150;
            p[0] = corner ? 255 : 0;
            p[1] = corner ? 0 : 255;
            p[3] = 255;
        }
    Layout layout{320, 480, 1, false};
    const auto upright = CharacterPhotoLayer::backgroundFromStill(still, layout);
    layout.upsideDown = true;
    const auto turned = CharacterPhotoLayer::backgroundFromStill(still, layout);
    ASSERT_TRUE(upright && turned);
    ASSERT_EQ(turned->width, 320);
    ASSERT_EQ(turned->height, 480 - 37);
    const int bottom = turned->height - 1;
    EXPECT_TRUE(reddish(upright->pixel(5, 5)));
    EXPECT_FALSE(reddish(upright->pixel(314, bottom - 5)));
    EXPECT_TRUE(reddish(turned->pixel(314, bottom - 5))) << "the top left went bottom right";
    EXPECT_FALSE(reddish(turned->pixel(5, bottom - 5))) << "half a turn, not a flip";
    EXPECT_FALSE(reddish(turned->pixel(314, 5))) << "half a turn, not a mirror";
    // The band comes off the turned still's top: rows 37 on of the turned picture.
    EXPECT_TRUE(reddish(turned->pixel(314, 480 - 150 - 37 + 2)));
    EXPECT_FALSE(reddish(turned->pixel(314, 480 - 150 - 37 - 3)));

    // The scene reads the interface's way up when the still arrives.
    EXPECT_FALSE(Layout::current().upsideDown);
    game::AppDelegate::setInterfaceOrientation(game::kOrientationPortraitUpsideDown);
    EXPECT_TRUE(Layout::current().upsideDown);
    game::AppDelegate::setInterfaceOrientation(game::kOrientationPortrait);
    EXPECT_FALSE(Layout::current().upsideDown);
}

// ---- The scene, with the figure handed on by the room

class PhotoFixture : public testsupport::RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        if (HasFatalFailure()) return;
        platform::Services::current().album = &album;
        platform::Services::current().analytics = &analytics;
        game::QKMixpanel::resetForTests();
        game::QKMixpanel::initializeMixpanelWithToken("token");
        defaults.setBool(game::FramedPicture::kSnapshotSetting, true);
        // A later launch: no tutorial unless a test asks for one.
        defaults.setInteger("number_of_launches", 2);
    }
    void TearDown() override {
        photo.reset();
        platform::Services::current().capture = nullptr;
        game::QKMixpanel::resetForTests();
        RoomFixture::TearDown();
    }
    // The room's figure, in photo mode, carried into a new photo scene.
    void openPhoto(bool camera) {
        platform::Services::current().capture = camera ? &capture : nullptr;
        platform::CameraQuery::setCameraAvailable(camera);
        build("girl", false);
        auto figure = room->character();
        figure->setIsInPhotoMode(true);
        leaveRoom();
        photo = CharacterPhotoLayer::layerWithCharacter(figure);
        scene = show(photo);
        ASSERT_TRUE(scene);
        host->step(2);
    }
    int screenshotEvents() const {
        int n = 0;
        for (const auto& call : analytics.calls) {
            n += call.operation == "track" && call.name == CharacterPhotoLayer::kEvent &&
                 call.properties == platform::Json{{"type", CharacterPhotoLayer::kEventType}};
        }
        return n;
    }
    bool gesturesOn() const { return photo->panGr()->isEnabled() && photo->pinchGr()->isEnabled(); }

    testsupport::FakeCapture capture;
    platform::RecordingPhotoAlbum album;
    platform::RecordingAnalyticsClient analytics;
    std::shared_ptr<CharacterPhotoLayer> photo;
};

TEST_F(PhotoFixture, TheFigureIsAdoptedIdlingAndAwake) {
    openPhoto(false);
    const auto& figure = photo->character();
    EXPECT_EQ(figure->parent(), photo.get());
    EXPECT_FLOAT_EQ(figure->scaleX(), 0.6f);
    EXPECT_EQ(figure->position(), (engine::Vec2{160, 280}));
    EXPECT_TRUE(figure->isInPhotoMode());
    EXPECT_TRUE(gesturesOn()) << "a later launch: no tutorial to wait for";
    EXPECT_FALSE(photo->tutorial());
    EXPECT_EQ(photo->texturesToLoad(),
              (std::vector<std::string>{"girl_body.plist", "girl_face.plist"}));
}

// Taken from the room while everything of it still runs (the torso breathing, the head's
// per-frame update, an arm in mid-swing), the figure keeps only what the photo scene starts:
// the idle tick on the figure and the head's waking (its breathing and blinks, head and below).
TEST_F(PhotoFixture, TheAdoptedFigureRunsOnlyItsIdleTickAndItsAwakening) {
    platform::CameraQuery::setCameraAvailable(false);
    build("girl", false);
    auto figure = room->character();
    ASSERT_TRUE(figure && figure->head());
    figure->soonStartIdleCycle();
    figure->leftShoulder()->runAction(
        engine::RepeatForever::create(engine::RotateBy::create(1, 30)));
    host->step(40);
    const engine::Scheduler& scheduler = director().scheduler();
    auto under = [](const engine::Node* node, const engine::Node* top) {
        for (; node; node = node->parent()) {
            if (node == top) return true;
        }
        return false;
    };
    // Every node of the figure that has a schedule, and every one outside the head that runs
    // an action.
    auto busy = [&](std::vector<const engine::Node*>& scheduled,
                    std::vector<const engine::Node*>& acting) {
        std::function<void(const engine::Node&)> walk = [&](const engine::Node& node) {
            if (scheduler.isScheduled(&node)) scheduled.push_back(&node);
            if (node.numberOfRunningActions() > 0 && !under(&node, figure->head().get())) {
                acting.push_back(&node);
            }
            for (const auto& child : node.children()) {
                if (child) walk(*child);
            }
        };
        walk(*figure);
    };
    std::vector<const engine::Node*> scheduled, acting;
    busy(scheduled, acting);
    ASSERT_TRUE(scheduler.isScheduled(figure->head().get())) << "the room runs the head's update";
    ASSERT_GE(acting.size(), 2u) << "the room runs the torso's breathing and the swing";

    figure->setIsInPhotoMode(true);
    photo = CharacterPhotoLayer::layerWithCharacter(figure);
    scene = show(photo);
    ASSERT_TRUE(scene);
    room.reset();
    host->step(20);  // past the head's first breath (0.28 s), short of the first tick (0.5 s)

    scheduled.clear();
    acting.clear();
    busy(scheduled, acting);
    EXPECT_EQ(scheduled, (std::vector<const engine::Node*>{figure.get()}))
        << "only the idle tick is scheduled";
    EXPECT_TRUE(scheduler.isScheduled(figure.get(), "idleCycle"));
    EXPECT_TRUE(acting.empty()) << acting.size() << " nodes outside the head still act";
    EXPECT_GT(figure->head()->numberOfRunningActions(), 0u) << "the head breathes and blinks";
}

// ---- The first visit's tutorial

class PhotoTutorialFixture : public PhotoFixture {
protected:
    void SetUp() override {
        PhotoFixture::SetUp();
        defaults.setInteger("number_of_launches", 1);
        // No photo taken in this game yet, whatever an earlier test took.
        game::GameManager::sharedManager().hasCapturedCharacterScreenshot = false;
    }
    bool tutorialShowing() const {
        return photo->tutorial() && photo->tutorial()->isEnabled() &&
               photo->tutorial()->parent() == photo.get();
    }
    bool headSounds() const { return photo->character()->head()->playSounds(); }
};

// Left alone, the tutorial covers the scene with the figure held still and the head silent
// until 7.1 s after the scene was built, then fades and gives both back.
TEST_F(PhotoTutorialFixture, TheTutorialHoldsTheFigureAndSilencesTheHeadUntilItsEnd) {
    openPhoto(false);
    ASSERT_TRUE(photo->tutorial()) << "the device has its picture";
    EXPECT_TRUE(tutorialShowing());
    EXPECT_EQ(photo->tutorial()->position(), (engine::Vec2{160, 240}));
    ASSERT_EQ(photo->tutorial()->children().size(), 1u);
    const auto& picture = *photo->tutorial()->children().front();
    EXPECT_EQ(picture.contentSize(), (engine::Size{320, 480})) << "the whole screen";
    EXPECT_FALSE(gesturesOn());
    EXPECT_FALSE(headSounds());
    // Built 2 frames ago.
    host->stepSeconds(7.1 - 0.1);
    EXPECT_TRUE(tutorialShowing());
    EXPECT_FALSE(gesturesOn());
    EXPECT_FALSE(headSounds());
    host->stepSeconds(0.2);
    EXPECT_FALSE(tutorialShowing());
    EXPECT_TRUE(gesturesOn());
    EXPECT_TRUE(headSounds());
    host->stepSeconds(0.4);
    EXPECT_EQ(picture.opacity(), 0) << "faded out";
}

// A tap on the picture ends it at once; its timed end, when it comes, changes nothing more.
TEST_F(PhotoTutorialFixture, ATapOnTheTutorialEndsItAtOnce) {
    openPhoto(false);
    ASSERT_TRUE(tutorialShowing());
    host->stepSeconds(1);
    tapWorld({100, 300}, 2, 2);
    EXPECT_FALSE(tutorialShowing());
    EXPECT_TRUE(gesturesOn());
    EXPECT_TRUE(headSounds());
    photo->character()->head()->setPlaySounds(false);
    host->stepSeconds(8);
    EXPECT_FALSE(headSounds()) << "the old timed end does not come back";
}

// No tutorial once a character photo was taken in this game, nor on a later launch.
TEST_F(PhotoTutorialFixture, NoTutorialAfterACharacterPhotoOrOnALaterLaunch) {
    for (bool later : {false, true}) {
        SCOPED_TRACE(later ? "a later launch" : "a photo taken");
        game::GameManager::sharedManager().hasCapturedCharacterScreenshot = !later;
        defaults.setInteger("number_of_launches", later ? 2 : 1);
        openPhoto(false);
        EXPECT_FALSE(photo->tutorial());
        EXPECT_TRUE(gesturesOn());
        EXPECT_TRUE(headSounds());
        photo.reset();
        scene.reset();
        game::GameManager::sharedManager().hasCapturedCharacterScreenshot = false;
    }
}

TEST_F(PhotoFixture, TheSheetsAreFoundAgainByTheirNames) {
    openPhoto(false);
    // The frames of the figure's sheet were dropped meanwhile: the sheet-only step brings them
    // back over the atlas.
    const std::string sheet = game::QKFileUtils::fullName("girl_body.plist");
    ASSERT_FALSE(sheet.empty());
    director().spriteFrameCache().removeSpriteFramesFromFile(sheet);
    const std::size_t before = director().spriteFrameCache().count();
    auto again = CharacterPhotoLayer::layerWithCharacter(photo->character());
    auto target = std::make_shared<testsupport::Loaded>();
    again->preloadTexturesWithTarget(target);
    ASSERT_TRUE(stepUntil([&] { return target->done; }));
    EXPECT_GT(director().spriteFrameCache().count(), before);
}

TEST_F(PhotoFixture, DragStaysWithinTheBoundsAndFollowsAgainOnReturn) {
    openPhoto(false);
    const auto& figure = photo->character();
    const engine::Vec2 start = figure->position();
    photo->dragWithTranslation({0, 0}, GestureState::Began, true);
    photo->dragWithTranslation({50, -20}, GestureState::Changed, true);
    EXPECT_EQ(figure->position(), (engine::Vec2{start.x + 50, start.y + 20}));
    // Far past the right bound (346): dropped whole, the y part too.
    photo->dragWithTranslation({400, -40}, GestureState::Changed, true);
    EXPECT_EQ(figure->position(), (engine::Vec2{start.x + 50, start.y + 20}));
    // Back in range: the step is taken from the last accepted translation.
    photo->dragWithTranslation({60, -20}, GestureState::Changed, true);
    EXPECT_EQ(figure->position(), (engine::Vec2{start.x + 60, start.y + 20}));
    // While a pinch is under way the pan only keeps its translation.
    photo->scaleWith(1.0f, GestureState::Began, 2);
    photo->dragWithTranslation({90, -20}, GestureState::Changed, false);
    EXPECT_EQ(figure->position(), (engine::Vec2{start.x + 60, start.y + 20}));
    photo->scaleWith(1.0f, GestureState::Ended, 0);
    photo->dragWithTranslation({100, -20}, GestureState::Changed, true);
    EXPECT_EQ(figure->position(), (engine::Vec2{start.x + 70, start.y + 20}));
}

TEST_F(PhotoFixture, PinchClampsAndAnswersAtOnceTheOtherWay) {
    openPhoto(false);
    const auto& figure = photo->character();
    // Phone at scale 1: 0.35 to 2.5, from 0.6.
    EXPECT_FLOAT_EQ(photo->scaleWith(1.0f, GestureState::Began, 2), 1.0f);
    EXPECT_FLOAT_EQ(photo->scaleWith(1.5f, GestureState::Changed, 2), 1.5f);
    EXPECT_FLOAT_EQ(figure->scaleX(), 0.9f);
    EXPECT_TRUE(photo->isScaling());
    const float floor = photo->scaleWith(0.1f, GestureState::Changed, 2);
    EXPECT_FLOAT_EQ(figure->scaleX(), 0.35f);
    EXPECT_FLOAT_EQ(floor, 0.35f / 0.6f) << "the recogniser reads from the bound";
    EXPECT_FLOAT_EQ(photo->scaleWith(floor * 1.2f, GestureState::Changed, 2), floor * 1.2f);
    EXPECT_FLOAT_EQ(figure->scaleX(), 0.42f) << "moving back acts at once";
    const float ceiling = photo->scaleWith(10.f, GestureState::Changed, 2);
    EXPECT_FLOAT_EQ(figure->scaleX(), 2.5f);
    EXPECT_FLOAT_EQ(ceiling, 2.5f / 0.6f);
    // A finger lifted: no more sizing.
    photo->scaleWith(1.0f, GestureState::Changed, 1);
    EXPECT_FALSE(photo->isScaling());
    EXPECT_FLOAT_EQ(figure->scaleX(), 2.5f);
    // Grown, the figure stays in its wider bounds.
    const auto b = CharacterPhotoLayer::boundsFor(photo->layout(), 2.5f, 2.5f);
    EXPECT_TRUE(b.contains(figure->position()));
}

TEST_F(PhotoFixture, TouchesInTheButtonStripAreRefused) {
    openPhoto(false);
    // Phone 480: the square ends 357 points down.
    const struct {
        float y;
        bool begins;
    } cases[] = {{10, true}, {200, true}, {356, true}, {358, false}, {420, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(photo->touchBeginsInSquare({160, c.y}), c.begins) << c.y;
    }
}

TEST_F(PhotoFixture, WithoutACameraThePhotoIsTheFigureOnBlackSavedAndRecorded) {
    openPhoto(false);
    EXPECT_FALSE(photo->session());
    photo->takePhoto();
    EXPECT_FALSE(gesturesOn());
    // Both buttons do nothing while the photo is made or shown.
    photo->takePhoto();
    photo->cancel();
    ASSERT_TRUE(stepUntil([&] { return photo->photoFrame() != nullptr; }));
    ASSERT_TRUE(photo->lastPhoto());
    const engine::Image& shot = *photo->lastPhoto();
    EXPECT_EQ(shot.width, 320);
    EXPECT_EQ(shot.height, 320);
    const std::uint8_t* corner = shot.pixel(2, 2);
    EXPECT_LT(corner[0] + corner[1] + corner[2], 30) << "black behind the figure";
    EXPECT_EQ(album.pictures.size(), 1u);
    EXPECT_EQ(screenshotEvents(), 1);
    EXPECT_TRUE(game::GameManager::sharedManager().hasCapturedCharacterScreenshot);
    EXPECT_EQ(director().runningScene(), scene) << "still in the photo scene";

    photo->returnToCamera();
    host->step(30);
    EXPECT_TRUE(gesturesOn());
    EXPECT_FALSE(photo->photoFrame());
    EXPECT_FALSE(photo->grayLayer());
}

TEST_F(PhotoFixture, WithTheSettingOffThePhotoIsShownAndRecordedButNotSaved) {
    defaults.setBool(game::FramedPicture::kSnapshotSetting, false);
    openPhoto(false);
    photo->takePhoto();
    ASSERT_TRUE(stepUntil([&] { return photo->photoFrame() != nullptr; }));
    EXPECT_TRUE(album.pictures.empty());
    EXPECT_EQ(screenshotEvents(), 1);
}

TEST_F(PhotoFixture, TheCameraPictureSitsByItsTopEdgeInTheSquare) {
    openPhoto(false);
    // The window's still with 60 red rows: the band's 37 are cut off, 23 stay on top of the
    // square. Centred instead, the background would start 61 rows further down, all green.
    auto background =
        CharacterPhotoLayer::backgroundFromStill(markerStill(320, 480, 60), photo->layout());
    ASSERT_TRUE(background);
    photo->setPressedMenuButton(true);
    photo->savePhoto(std::move(background));
    ASSERT_TRUE(photo->lastPhoto());
    const engine::Image& shot = *photo->lastPhoto();
    EXPECT_TRUE(reddish(shot.pixel(3, 2)));
    EXPECT_TRUE(reddish(shot.pixel(3, 20)));
    EXPECT_FALSE(reddish(shot.pixel(3, 30)));
    EXPECT_GT(shot.pixel(3, 300)[1], 200) << "green down to the square's bottom";
}

// Held upside down as the still arrives, the camera's picture comes the other way up: its
// bottom rows (red here) are turned to the top of the photo's square.
TEST_F(PhotoFixture, AStillArrivingUpsideDownIsTurnedIntoThePhoto) {
    openPhoto(true);
    photo->takePhoto();
    ASSERT_TRUE(stepUntil([&] { return !capture.pending->empty(); }));
    platform::Picture still = markerStill(320, 480, 0);
    for (int y = 480 - 60; y < 480; ++y)
        for (int x = 0; x < 320; ++x) {
            std::uint8_t* p = &still.bytes[(std::size_t(y) * 320 + x) * 4];
            p[0] = 255;
            p[1] = 0;
        }
    game::AppDelegate::setInterfaceOrientation(game::kOrientationPortraitUpsideDown);
    capture.pending->front()(std::make_shared<platform::Picture>(still));
    game::AppDelegate::setInterfaceOrientation(game::kOrientationPortrait);
    ASSERT_TRUE(stepUntil([&] { return photo->lastPhoto() != nullptr; }));
    const engine::Image& shot = *photo->lastPhoto();
    EXPECT_TRUE(reddish(shot.pixel(3, 2)));
    EXPECT_TRUE(reddish(shot.pixel(3, 20)));
    EXPECT_FALSE(reddish(shot.pixel(3, 30)));
}

TEST_F(PhotoFixture, NoStillFromTheCameraMakesThePhotoWithoutIt) {
    openPhoto(true);
    ASSERT_TRUE(photo->session());
    EXPECT_TRUE(photo->session()->isRunning());
    EXPECT_EQ(photo->session()->preset(), platform::CapturePreset::vga());
    photo->takePhoto();
    ASSERT_TRUE(stepUntil([&] { return !capture.pending->empty(); }));
    capture.pending->front()(nullptr);
    ASSERT_TRUE(stepUntil([&] { return photo->photoFrame() != nullptr; }));
    EXPECT_EQ(album.pictures.size(), 1u);
    EXPECT_EQ(screenshotEvents(), 1);
}

TEST_F(PhotoFixture, TheCameraStopsWhenTheSceneIsLeftAndAStillAfterwardsTouchesNothing) {
    openPhoto(true);
    photo->takePhoto();
    ASSERT_TRUE(stepUntil([&] { return !capture.pending->empty(); }));
    auto done = capture.pending->front();
    director().runWithScene(engine::Scene::create());
    host->step(2);
    EXPECT_FALSE(*capture.running) << "stopped on leaving";
    photo.reset();
    scene.reset();
    host->step(2);
    done(std::make_shared<platform::Picture>(markerStill(640, 480, 10)));
    host->step(2);
    EXPECT_TRUE(album.pictures.empty());
    EXPECT_EQ(screenshotEvents(), 0);
}

// A still is counted as work under way once, by the capture session whose thread makes it (the
// camera's own tests hold it to that): the scene adds no count of its own, answered or dropped.
TEST_F(PhotoFixture, TheSceneAddsNoWorkOfItsOwnToAStill) {
    const int before = platform::OffThreadWork::underWay();
    openPhoto(true);
    photo->takePhoto();
    ASSERT_TRUE(stepUntil([&] { return !capture.pending->empty(); }));
    EXPECT_EQ(platform::OffThreadWork::underWay(), before);
    auto answer = std::move(capture.pending->front());
    capture.pending->clear();
    answer(nullptr);
    answer = nullptr;
    EXPECT_EQ(platform::OffThreadWork::underWay(), before);

    ASSERT_TRUE(stepUntil([&] { return photo->photoFrame() != nullptr; }));
    photo->returnToCamera();
    photo->takePhoto();
    ASSERT_TRUE(stepUntil([&] { return !capture.pending->empty(); }));
    EXPECT_EQ(platform::OffThreadWork::underWay(), before);
    capture.pending->clear();  // a camera that ends without answering
    EXPECT_EQ(platform::OffThreadWork::underWay(), before);
}

}  // namespace
