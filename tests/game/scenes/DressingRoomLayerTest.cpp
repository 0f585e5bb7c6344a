/*
 * Drives the dressing room layer on a headless host and checks its layout, its two kinds of entry,
 * its garment and gesture handling, and the ways out of it. Apart from the corner test, which
 * makes its own host and a bare layer, the tests work through RoomFixture, where build() takes a
 * character name and a first-launch flag and leaves the result in room and scene. Tests that build
 * several rooms in one body drop both handles and run an empty scene before the next. The
 * GameManager singleton and LoadingLayer's scene registry are shared between rows, so values and
 * registrations made for one row have to be undone or overwritten for the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/input/GestureView.h"
#include "engine/input/PanGestureRecognizer.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/Transition.h"
#include "engine/textures/formats/ResourceFormats.h"
#include "game/app/LoadingLayer.h"
#include "game/characters/Character.h"
#include "game/garments/GarmentMask.h"
#include "game/garments/LegPiece.h"
#include "game/garments/Pants.h"
#include "game/garments/Shirt.h"
#include "game/garments/UpperBodyPiece.h"
#include "game/render/PatternTextures.h"
#include "game/render/PreloadTarget.h"
#include "game/render/QKRenderUtils.h"
#include "game/scenes/DressingRoomLayer.h"
#include "game/scenes/MainMenuLayer.h"
#include "game/shelves/Shelf.h"
#include "game/state/GameManager.h"
#include "platform/app/DeviceProfile.h"
#include "platform/app/Services.h"
#include "platform/camera/CameraQuery.h"
#include "platform/sound/RecordingSoundEngine.h"
#include "tests/game/scenes/RoomFixture.h"
#include "tests/support/GLTest.h"
#include "tests/support/OpaqueArt.h"

namespace {

using engine::Vec2;
using game::DressingRoomLayer;
using game::GameManager;
using game::LoadingLayer;
using testsupport::RoomFixture;

// Takes the size from the menu's first child rather than from the menu itself. The menu must have
// at least one child, since front() on an empty list is undefined.
engine::Size itemSize(const engine::Menu& menu) {
    return menu.children().front()->contentSize();
}

// ---- Layout on the three devices

class RoomLayoutTest : public RoomFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // The test parameter becomes the device name, so one test body runs once per device in the
    // list given at the instantiation below.
    std::string deviceName() const override { return GetParam(); }
};

// The expected places are worked out from the window size and the first item of each menu. The
// tablet flag picks one of two sets of constants, so both phones share the same margins and
// offsets and differ only through W and H.
TEST_P(RoomLayoutTest, EveryPartInItsPlace) {
    build("girl", false);
    // A fatal failure inside build() returns from build() alone. Without this check the test would
    // carry on and use a room that may not have been made.
    ASSERT_FALSE(HasFatalFailure());
    const bool pad = director().isTablet();
    const float W = director().winSize().width, H = director().winSize().height;
    const float margin = pad ? 10 : 5;
    const float dw = pad ? 0 : 32;  // half the gap between the art's width and the window's

    EXPECT_EQ(room->color(), (engine::Color3B{170, 190, 210}));
    EXPECT_EQ(testsupport::expectOpaqueArtCoversTheWindow(*room), 1) << "the wall and floor";
    for (const auto& holder : {room->parts().backgroundBack, room->parts().backgroundMiddle,
                               room->parts().backgroundFront, room->parts().accessoriesBoxBack,
                               room->parts().accessoriesBoxFront}) {
        EXPECT_EQ(holder->position(), Vec2(W / 2, H / 2));
        EXPECT_EQ(holder->contentSize(), engine::Size(W, H));
    }
    EXPECT_EQ(room->parts().backgroundBack->zOrder(), 0);
    EXPECT_EQ(room->parts().backgroundMiddle->zOrder(), 1);
    EXPECT_EQ(room->parts().backgroundFront->zOrder(), 3);
    EXPECT_EQ(room->parts().curtain->position(), Vec2(W + (pad ? 12 : 30), H));
    EXPECT_EQ(room->parts().curtain->anchorPoint(), Vec2(1, 1));
    ASSERT_TRUE(room->character());
    EXPECT_EQ(room->character()->parent(), room->parts().backgroundFront.get());
    // This 30 orders the figure among the children of backgroundFront, while the 50 of the buttons
    // below orders them among the children of the room, so the two numbers are not rivals.
    EXPECT_EQ(room->character()->zOrder(), 30);
    EXPECT_EQ(room->character()->position(), Vec2(W / 2, H / 2));

    auto& shelf = *room->shelf();
    EXPECT_EQ(shelf.parent(), room->parts().accessoriesBoxBack.get());
    EXPECT_FALSE(shelf.enabled());
    // The shelf is placed from a fixed x rather than from W, so both phones expect the same place.
    // A shelf 100 wide would stand at 344 - 50 = 294 on a phone and at 752 - 50 = 702 on the
    // tablet.
    EXPECT_FLOAT_EQ(shelf.position().x, (pad ? 752 : 344) - shelf.contentSize().width / 2);
    EXPECT_FLOAT_EQ(shelf.position().y, pad ? 172 : 86);

    engine::Size s = itemSize(*room->parts().backMenu);
    // Half the item plus the margin, in from the left and down from the top. On a phone with a
    // window 480 high, a 40 by 40 item gives (20 + 5, 480 - 20 - 5) = (25, 455).
    EXPECT_EQ(room->parts().backMenu->position(),
              Vec2(s.width / 2 + margin, H - s.height / 2 - margin));
    s = itemSize(*room->parts().screenShotMenu);
    // Kept in its own constant because s is overwritten with the camera item's size just below,
    // and the camera button's place is measured from this point.
    const Vec2 picture{W - s.width / 2 - margin, H - s.height / 2 - margin};
    EXPECT_EQ(room->parts().screenShotMenu->position(), picture);
    s = itemSize(*room->parts().cameraMenu);
    // Same x as the picture button, and lower by the camera item's height plus a gap. With an item
    // 40 high on a phone that is 40 + 10 = 50 below it.
    EXPECT_EQ(room->parts().cameraMenu->position(),
              Vec2(picture.x, picture.y - s.height - (pad ? 20 : 10)));
    for (const auto& menu :
         {room->parts().backMenu, room->parts().screenShotMenu, room->parts().cameraMenu}) {
        EXPECT_EQ(menu->zOrder(), 50);
        EXPECT_EQ(menu->parent(), room.get());
    }

    s = itemSize(*room->parts().detailViewMenu);
    // The container is centred on half the item's width and then moved left by dw. An item 100
    // wide gives 50 - 32 = 18 on a phone and 50 on the tablet. The accessory container mirrors
    // this at the right, with dw added instead.
    EXPECT_EQ(room->parts().detailViewBoxContainer->position(),
              Vec2(s.width / 2 - dw, pad ? -20 : -10));
    EXPECT_EQ(room->parts().detailViewBox->position(), Vec2(s.width / 2, 0));
    const engine::Size mat = room->parts().detailObjects->contentSize();
    EXPECT_EQ(room->parts().detailObjects->position(),
              Vec2(mat.width / 2 - (pad ? 44 : 22), mat.height / 2));

    s = itemSize(*room->parts().showAccMenu);
    EXPECT_EQ(room->parts().showAccContainer->position(),
              Vec2(W - s.width / 2 + dw, pad ? -20 : -10));
    // Shares its x with showAccContainer but stands higher by half the item's height, so a change
    // to the container's offset has to be made for both.
    EXPECT_EQ(room->parts().boxBack->position(),
              Vec2(W - s.width / 2 + dw, (pad ? -20 : -10) + s.height / 2));
    EXPECT_EQ(room->parts().accessoriesLid->position(), room->parts().showAccMenu->position());
    // Visible and enabled are separate flags, so a button that is meant to be away is checked for
    // both.
    EXPECT_FALSE(room->parts().hideAccMenu->isVisible());
    EXPECT_FALSE(room->parts().hideAccMenu->isEnabled());

    // No camera on this machine: the photo scene button is gone, the picture button stays.
    EXPECT_FALSE(room->parts().cameraMenu->isVisible());
    EXPECT_FALSE(room->parts().cameraMenu->isEnabled());
    EXPECT_TRUE(room->parts().screenShotMenu->isVisible());
}

// The figure stands in the room with each character: hidden, a good part of the window changes.
// (tools/room_preview writes these rooms' pictures, to be looked at.)
TEST_P(RoomLayoutTest, EveryCharacterStandsInThePicture) {
    // Set before build(), so these rooms are made with a camera reported as present, unlike the
    // layout test above.
    platform::CameraQuery::setCameraAvailable(true);
    for (const char* name : {"girl", "guy", "Sloth", "Lynx"}) {
        build(name, false);
        ASSERT_FALSE(HasFatalFailure());
        host->step(30);
        // The threshold is a twentieth of the window. A window of 320 by 480 has 153600 pixels, so
        // the figure would have to change more than 7680 of them.
        EXPECT_GT(pixelsShownBy(*room->character()), windowPixels() / 20) << name;
        // The test's handles are dropped first and the director is then given an empty scene, so
        // that the old room is not still running when the next character's room is built.
        room.reset();
        scene.reset();
        director().runWithScene(engine::Scene::create());
        host->step(2);
    }
}

// Two test bodies over three devices give six tests. These strings are what deviceName() returns.
INSTANTIATE_TEST_SUITE_P(Devices, RoomLayoutTest,
                         ::testing::Values("phone", "phone-tall", "tablet"));

// ---- Entries

class RoomTest : public RoomFixture {};

TEST_F(RoomTest, FirstLaunchAndLaterEntries) {
    struct Row {
        bool firstLaunch;
        std::uint8_t buttonOpacity;
        bool buttonsEnabled;
        float boxShift;
        bool dimmed;
        // The first row is a first launch: buttons transparent and disabled, boxes 200 points
        // outward, the room dimmed and the shirt not answering. The second is a later entry, with
        // all of that undone.
        bool shirtInert;
    } rows[] = {{true, 0, false, 200, true, true}, {false, 255, true, 0, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.firstLaunch);
        build("guy", row.firstLaunch);
        ASSERT_FALSE(HasFatalFailure());
        for (const auto& menu : {room->parts().backMenu, room->parts().screenShotMenu}) {
            EXPECT_EQ(menu->opacity(), row.buttonOpacity);
            EXPECT_EQ(menu->isEnabled(), row.buttonsEnabled);
        }
        EXPECT_EQ(room->parts().showAccMenu->isEnabled(), row.buttonsEnabled);
        EXPECT_EQ(room->parts().detailViewMenu->isEnabled(), row.buttonsEnabled);
        const float iw = itemSize(*room->parts().detailViewMenu).width;
        EXPECT_FLOAT_EQ(room->parts().detailViewBoxContainer->position().x,
                        iw / 2 - 32 - row.boxShift);
        // 160 is half the width of the default device's window. On a first launch the accessory
        // box is therefore expected at 160 + 200 = 360, while the detail box goes the same 200 the
        // other way.
        EXPECT_FLOAT_EQ(room->parts().accessoriesBoxBack->position().x, 160 + row.boxShift);
        EXPECT_FLOAT_EQ(room->parts().accessoriesBoxFront->position().x, 160 + row.boxShift);
        EXPECT_EQ(bool(room->parts().blackLayer), row.dimmed);
        if (room->parts().blackLayer) {
            // 29 is one below the figure's order of 30.
            EXPECT_EQ(room->parts().blackLayer->zOrder(), 29);
            EXPECT_EQ(room->parts().blackLayer->opacity(), 170);
        }
        EXPECT_EQ(room->character()->shirt()->upperBody()->interactionDisabled(), row.shirtInert);
        // Whether the figure may react is read only after a tenth of a second of frames. On a
        // first launch it must still be held back by then.
        host->stepSeconds(0.1);
        EXPECT_EQ(room->character()->isAllowedToReact(), !row.firstLaunch);
        room.reset();
        scene.reset();
        director().runWithScene(engine::Scene::create());
        host->step(2);
    }
}

// ---- Corners kept for the boxes

TEST(RoomCorners, StrictAtTheBoundaryOnBothIdioms) {
    // A point is refused only when both its x and its y fall inside a corner. On the phone the
    // left corner ends at 90, so (85, 85) is refused while (90, 85) and (85, 90) pass. The right
    // corner starts past 230, so (231, 10) is refused and (230, 10) passes. The tablet rows do the
    // same with 180 and 588. The limits themselves count as outside.
    struct Row {
        Vec2 world;
        bool reaches;
    };
    const std::vector<std::pair<const char*, std::vector<Row>>> devices = {
        {"phone",
         {{{85, 85}, false},
          {{90, 85}, true},
          {{85, 90}, true},
          {{0, 0}, false},
          {{231, 10}, false},
          {{230, 10}, true},
          {{160, 10}, true},
          {{300, 400}, true}}},
        {"tablet",
         {{{179, 179}, false},
          {{180, 100}, true},
          {{100, 180}, true},
          {{589, 179}, false},
          {{588, 100}, true},
          {{700, 180}, true},
          {{400, 20}, true}}},
    };
    for (const auto& [device, rows] : devices) {
        const auto profile = *platform::DeviceProfile::named(device, 1);
        // services points at profile, and the scope, the host and the room are declared after it
        // in that order. Locals are destroyed in reverse, so the room goes first and the profile
        // last. Keep this order when adding to the loop.
        platform::Services services;
        services.device = &profile;
        platform::ScopedServices scoped(services);
        auto host = hosts::HeadlessHost::create(profile);
        ASSERT_TRUE(host);
        host->makeCurrent();
        // The layer is put in no scene and postInit() is not called on it here, so the corner
        // check has to answer without either.
        auto room = DressingRoomLayer::initWithCharacter("girl", nullptr, nullptr, nullptr);
        for (const Row& row : rows) {
            EXPECT_EQ(room->pointIsOutsideBoxCorners(row.world), row.reaches)
                << device << " " << row.world.x << "," << row.world.y;
        }
    }
}

// ---- Garment handling

TEST_F(RoomTest, PantsFollowTheShirtsCoverage) {
    build("girl", false);
    ASSERT_FALSE(HasFatalFailure());
    auto& figure = *room->character();
    // The figure's own answer is used as the expected value, so the test does not depend on how
    // long the shirt happens to be. Starting from both values means one pass has to change the
    // flag and the other has to leave it alone.
    const bool covers = figure.shirtCoversPants();
    for (bool underBefore : {false, true}) {
        SCOPED_TRACE(underBefore);
        figure.pants()->legs()->setIsUnderShirt(underBefore);
        room->checkIfPantsShouldShrink();
        EXPECT_EQ(figure.pants()->legs()->isUnderShirt(), covers);
    }
}

TEST_F(RoomTest, EveryEndOfADragEndsTheLook) {
    build("Lynx", false);
    ASSERT_FALSE(HasFatalFailure());
    for (engine::GestureState end : {engine::GestureState::Ended, engine::GestureState::Cancelled,
                                     engine::GestureState::Failed}) {
        // Set again in each pass because the previous end cleared it. The translation is zero, so
        // only the gesture state can bring about the change.
        room->character()->setLookingAtGarments(true);
        room->dragWithTranslation({0, 0}, end);
        EXPECT_FALSE(room->character()->lookingAtGarments()) << int(end);
    }
}

TEST_F(RoomTest, FigureRecognisersWaitForTheRouter) {
    build("girl", false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(room->parts().tapGrCharacter && room->parts().dragGrCharacter);
    EXPECT_EQ(room->parts().tapGrCharacter->delegate(), room.get());
    // The part is held through a more general recogniser type. The cast proves it is a pan
    // recogniser and gives access to the touch limit, which keeps the drag to one finger.
    auto* pan = dynamic_cast<engine::PanGestureRecognizer*>(room->parts().dragGrCharacter.get());
    ASSERT_TRUE(pan);
    EXPECT_EQ(pan->maximumNumberOfTouches(), 1u);
    // Called directly, without taking the room out of the director. It must let go of both
    // recognisers, and the test of the ways out relies on that empty pointer as a sign that the
    // room was left.
    room->onExit();
    EXPECT_FALSE(room->parts().tapGrCharacter);
    EXPECT_FALSE(room->parts().dragGrCharacter);
    EXPECT_FALSE(room->tapGr());
}

// The figure's art comes in through the loading screen: building the figure reads none of it.
TEST_F(RoomTest, TheFigureIsBuiltFromArtTheLoadingScreenLoaded) {
    struct Row {
        const char* outfit;
        int body, left, right, pants;
        bool slimPants;
    } rows[] = {
        {"the first cuts", 0, 0, 0, 0, false},
        {"a bare arm and a skirt", 4, 7, 2, 9, false},
        {"a long shirt over slim pants", 0, 3, 5, 1, true},
    };
    auto& state = GameManager::sharedManager();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.outfit);
        state.characterName = "Sloth";
        // The reset comes before the shapes are set, so the row's own values are the ones in force
        // when the layer is made.
        state.resetGame(game::PatternTextures::plainColour);
        state.bodyShape = row.body;
        state.leftArmShape = row.left;
        state.rightArmShape = row.right;
        state.pantsShape = row.pants;
        state.slimPants = row.slimPants;
        auto layer = DressingRoomLayer::layerWithCharacter("Sloth");
        auto loaded = std::make_shared<testsupport::Loaded>();
        layer->preloadTexturesWithTarget(loaded);
        ASSERT_TRUE(stepUntil([&] { return loaded->done; }));
        // Taken after the preload has reported done and before postInit() builds the figure. Any
        // earlier, and art brought in by the preload would be counted as read during the build.
        const auto before = director().textureCache().keys();
        layer->postInit();
        ASSERT_TRUE(layer->character());
        std::vector<std::string> read;
        for (const auto& key : director().textureCache().keys()) {
            // The search is case-sensitive, hence both spellings. Garment cuts are matched
            // separately, by name fragments that do not include the character. Other new keys are
            // passed over, so postInit() may still load something like the background without
            // failing the test.
            const bool figure =
                key.find("sloth") != std::string::npos || key.find("Sloth") != std::string::npos;
            const bool cut =
                key.find("top_") != std::string::npos || key.find("sleeve_") != std::string::npos ||
                key.find("pants_") != std::string::npos || key.find("skirt_") != std::string::npos;
            if ((figure || cut) && std::find(before.begin(), before.end(), key) == before.end()) {
                read.push_back(key);
            }
        }
        EXPECT_TRUE(read.empty()) << "read while building the figure: "
                                  << ::testing::PrintToString(read);
        layer.reset();
        host->step(2);
    }
}

// ---- Ways out

TEST_F(RoomTest, WaysOut) {
    // Each destination has a twin whose scene is not registered. Pressing the button then must
    // leave the room as it was.
    enum Way { Menu, Bench, BenchMissing, Photo, PhotoMissing, MenuMissing };
    struct Row {
        Way way;
        bool leaves;
        bool outlines;
        bool settingsSaved;
        bool patternsCleared;
        int benchVisits;
        // Compared as a whole vector, so the order counts, and an empty list means nothing was
        // marked for unloading. The photo row leaves out the girl's files, and it is also the one
        // row where the figure ends in photo mode.
        std::vector<std::string> unloaded;
    } rows[] = {
        {Menu, true, false, false, false, 0, {"girl_body.png", "girl_face.pvr.ccz"}},
        {MenuMissing, false, false, false, false, 0, {}},
        // The workbench does not show the figure: all but what the workbench draws with goes.
        {Bench,
         true,
         true,
         true,
         true,
         1,
         {"girl_body.png", "girl_face.pvr.ccz", "background.pvr.ccz", "background_curtain.png",
          "AccessoriesShelf.png", "main_GUI.png"}},
        {BenchMissing, false, false, false, false, 0, {}},
        {Photo,
         true,
         false,
         true,
         false,
         0,
         {"background.pvr.ccz", "background_curtain.png", "AccessoriesShelf.png", "main_GUI.png",
          "Tutorial_GUI.png"}},
        {PhotoMissing, false, false, false, false, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.way));
        build("girl", false);
        ASSERT_FALSE(HasFatalFailure());
        auto stub = [](const LoadingLayer::SceneRequest&) { return engine::Node::create(); };
        if (row.way == Menu) {
            LoadingLayer::registerScene(game::LoadingLayer::kCharacterMenu,
                                        [] { return engine::Scene::create(); });
        }
        if (row.way == Bench) LoadingLayer::registerScene(LoadingLayer::kWorkBench, stub);
        if (row.way == Photo) LoadingLayer::registerScene(LoadingLayer::kCharacterPhoto, stub);
        auto& state = GameManager::sharedManager();
        // A marker value: saving the settings overwrites the name, so finding it changed shows
        // that a save took place.
        state.bodyShapeName = "untouched";
        state.numberOfVisitsToWorkbench = 0;
        const auto patternBefore = state.shirtBodyPattern;
        // If the pattern were empty from the start, the check that it was cleared would pass
        // without anything having been done.
        ASSERT_TRUE(patternBefore);

        switch (row.way) {
            case Menu:
            case MenuMissing:
                room->goToCharacterMenu(nullptr);
                break;
            case Bench:
            case BenchMissing:
                room->goToWorkBench(nullptr);
                break;
            case Photo:
            case PhotoMissing:
                room->pressedCameraButton(nullptr);
                break;
        }
        EXPECT_EQ(room->pressedMenuButton(), row.leaves);
        // The recogniser's absence is a second, independent sign of leaving beside
        // pressedMenuButton().
        EXPECT_EQ(!room->parts().tapGrCharacter, row.leaves);
        EXPECT_EQ(bool(state.shirtBodyOutline), row.outlines);
        EXPECT_EQ(state.bodyShapeName != "untouched", row.settingsSaved);
        EXPECT_EQ(!state.shirtBodyPattern, row.patternsCleared);
        EXPECT_EQ(room->texturesToUnload(), row.unloaded);
        EXPECT_EQ(room->character()->isInPhotoMode(), row.way == Photo);

        // A second press of any button starts nothing more.
        state.bodyShapeName = "second";
        // The marker was renewed because the first press may already have overwritten the old one.
        // The results are checked only for rows that left, since the others have not started a way
        // out that could block a further press.
        room->goToCharacterMenu(nullptr);
        room->goToWorkBench(nullptr);
        room->pressedCameraButton(nullptr);
        room->cameraAccessGranted();
        if (row.leaves) {
            EXPECT_EQ(state.bodyShapeName, "second");
            EXPECT_EQ(room->texturesToUnload(), row.unloaded);
        }
        host->stepSeconds(0.35);
        // The visit is counted once in the workbench row even though goToWorkBench() was called
        // twice there.
        EXPECT_EQ(state.numberOfVisitsToWorkbench, row.benchVisits);

        // The shared state outlives the room. Outlines made in the workbench row must be gone
        // before the next row, which expects none, and the scenes are unregistered so that the
        // rows for missing scenes really have nothing to reach.
        state.shirtBodyOutline.reset();
        state.shirtArmsOutline.reset();
        state.pantsOutline.reset();
        LoadingLayer::unregisterScene(game::LoadingLayer::kCharacterMenu);
        LoadingLayer::unregisterScene(LoadingLayer::kWorkBench);
        LoadingLayer::unregisterScene(LoadingLayer::kCharacterPhoto);
        room.reset();
        scene.reset();
        director().runWithScene(engine::Scene::create());
        host->step(40);
    }
}

// Leaving while a stretched shirt still bounces keeps the length it settles at.
TEST_F(RoomTest, LeavingMidBounceSavesTheSettledLength) {
    build("guy", false);
    ASSERT_FALSE(HasFatalFailure());
    auto& body = *room->character()->shirt()->upperBody();
    body.stretchToScale(6);
    body.stretchEnded();
    host->step(3);
    // Without this, a shirt that had already settled would pass the test even if saving stored the
    // momentary scale. The saved value must be 6, the length asked for, whatever the middle piece
    // shows at this frame.
    ASSERT_NE(body.middle()->scaleY(), 6.f) << "the bounce should be under way";
    room->saveCharacterSettings();
    EXPECT_FLOAT_EQ(GameManager::sharedManager().bodyScaleY, 6.f);
}

TEST_F(RoomTest, AnOpenAccessoryBoxClosesBeforeTheWorkbench) {
    build("Sloth", false);
    ASSERT_FALSE(HasFatalFailure());
    LoadingLayer::registerScene(LoadingLayer::kWorkBench, [](const LoadingLayer::SceneRequest&) {
        return engine::Node::create();
    });
    room->showAccessories();
    // Waits for the shelf's actions to finish, because the button that closes the box is expected
    // to be enabled only once the box is open.
    ASSERT_TRUE(stepUntil([&] { return room->shelf()->numberOfRunningActions() == 0; }));
    EXPECT_TRUE(room->parts().hideAccMenu->isEnabled());
    room->goToWorkBench(nullptr);
    // The first press is spent on closing the box and does not count as leaving. The second, with
    // the box closing, goes through.
    EXPECT_FALSE(room->pressedMenuButton());
    EXPECT_FALSE(room->parts().hideAccMenu->isEnabled());
    room->goToWorkBench(nullptr);
    EXPECT_TRUE(room->pressedMenuButton());
}

TEST_F(RoomTest, TheFigureStaysWithTheSceneThatAdoptedIt) {
    build("guy", false);
    ASSERT_FALSE(HasFatalFailure());
    // The test holds both the figure and its new parent, so the comparison at the end is between
    // live objects. Destroying the room must not detach a figure that has moved elsewhere.
    auto figure = room->character();
    auto other = engine::Node::create();
    figure->removeFromParent(false);
    other->addChild(figure);
    room.reset();
    scene.reset();
    director().runWithScene(engine::Scene::create());
    host->step(2);
    EXPECT_EQ(figure->parent(), other.get());
}

// The character menu left for the title before the fade from the room has ended: the title is
// made while the fade still holds the room, and the room is freed only when the title's fade
// ends. The title's sounds stay loaded through it, and once both are gone nothing either held
// is left behind.
TEST_F(RoomTest, ARoomFreedAfterTheTitleWasMadeLeavesTheTitlesSoundsLoaded) {
    platform::RecordingSoundEngine sound;
    // Installed before the room is built, so that the room's preloads are recorded too. The last
    // loop relies on the record being complete.
    platform::ScopedSoundEngine installed{sound};
    build("girl", false);
    ASSERT_FALSE(HasFatalFailure());
    LoadingLayer::registerScene(game::LoadingLayer::kCharacterMenu,
                                [] { return engine::Scene::create("CharacterMenu"); });
    room->goToCharacterMenu(nullptr);
    // A weak pointer can watch the room without keeping it alive. Once room and scene are reset,
    // only the running fade should still hold it.
    std::weak_ptr<DressingRoomLayer> weakRoom = room;
    room.reset();
    scene.reset();
    host->stepSeconds(0.3);  // the fade from the room has begun
    ASSERT_FALSE(weakRoom.expired()) << "the fade from the room still runs";
    // The title scene is built as an argument, so it exists before the director replaces anything
    // and while the room is still alive. That overlap is what the test needs.
    director().replaceScene(
        engine::TransitionFade::create(game::GameLayer::kFadeTime, game::MainMenuLayer::scene()));
    host->stepSeconds(1);
    ASSERT_TRUE(weakRoom.expired());
    for (const char* effect : {game::MainMenuLayer::kDoorbell, game::MainMenuLayer::kSoundLogo,
                               game::MainMenuLayer::kDetailOpen}) {
        // The count stands for preloads not yet released. One means the room's end gave back its
        // own share and left the title's in place.
        EXPECT_EQ(sound.preloadCount(effect), 1) << effect << " is still the title's";
    }
    director().runWithScene(engine::Scene::create());
    host->step(2);
    // Goes through everything recorded, not just the three effects above, so a preload that either
    // scene failed to release shows up by name.
    for (const auto& effect : sound.preloads) {
        EXPECT_EQ(sound.preloadCount(effect), 0) << effect << " left behind";
    }
}

TEST_F(RoomTest, TheRoomIsReachedByItsSceneName) {
    DressingRoomLayer::registerScene();
    EXPECT_TRUE(LoadingLayer::canReach(LoadingLayer::kDressingRoom));
    // The registry is shared, so the entry is taken out again to keep this room from being
    // reachable in later tests.
    LoadingLayer::unregisterScene(LoadingLayer::kDressingRoom);
}

}  // namespace
