/*
 * Checks what a GameLayer takes on and gives back: gesture recognisers, observers, delayed calls,
 * sprite sheets and sounds. The base fixture keeps one running scene that tests can attach layers
 * to. A layer can go by leaving the stage or by being freed, and the tests drive both, because
 * some holds must end at the first and others at the second. The sheet fixture adds small atlas
 * files and the readers that decode them, so the cache can be checked by frame name.
 */
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/input/LongPressGestureRecognizer.h"
#include "engine/input/PanGestureRecognizer.h"
#include "engine/input/TapGestureRecognizer.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/formats/ResourceFormats.h"
#include "game/app/GameLayer.h"
#include "game/app/SceneManifest.h"
#include "game/interaction/UserInteraction.h"
#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfItem.h"
#include "game/shelves/ShelfPage.h"
#include "platform/sound/RecordingSoundEngine.h"
#include "tests/engine/textures/FormatFixtures.h"
#include "tests/support/GLTest.h"

namespace {

class GameLayerTest : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        host->makeCurrent();
        scene = engine::Scene::create();
        director().runWithScene(scene);
        host->step();
    }
    // A layer with a one-page shelf and its router, on the running scene.
    std::shared_ptr<game::GameLayer> layerWithShelf() {
        // The router is built from the shelf, so the shelf must exist first. The layer both
        // parents the shelf and records it through setShelf, which are separate steps. Nothing
        // here calls setupGestures, so a test decides when recognisers appear.
        auto layer = game::GameLayer::create({250, 240, 230, 255});
        auto shelf = game::Shelf::create(
            {game::ShelfPage::create(game::ShelfType::Patterns, {}, {}, {}, true, true)}, false);
        layer->addChild(shelf);
        layer->setShelf(shelf);
        layer->setUserInteraction(game::UserInteraction::create(shelf));
        scene->addChild(layer);
        return layer;
    }
    void switchScene() {
        // Two frames let the director finish the replacement, then the fixture drops its own
        // pointer to the old scene. While that pointer is held, the old scene and the layers under
        // it cannot be freed, and a weak pointer to a layer would not expire.
        director().replaceScene(engine::Scene::create());
        host->step(2);
        scene.reset();
    }
    const std::vector<std::shared_ptr<engine::GestureRecognizer>>& onView() {
        return director().gestureView().gestureRecognizers();
    }

    std::shared_ptr<engine::Scene> scene;
};

TEST_F(GameLayerTest, BothInitialisersStartWithNoSheetsAndTheGuardClear) {
    auto plain = game::GameLayer::create();
    auto coloured = game::GameLayer::create({10, 20, 30, 255});
    for (const auto& layer : {plain, coloured}) {
        EXPECT_TRUE(layer->loadedSpriteFrames().empty());
        EXPECT_FALSE(layer->pressedMenuButton());
        EXPECT_EQ(layer->contentSize(), director().winSize());
        EXPECT_EQ(layer->shelf(), nullptr);
    }
    EXPECT_EQ(plain->opacity(), 0);
    EXPECT_EQ(coloured->opacity(), 255);
    EXPECT_EQ(coloured->color(), (engine::Color3B{10, 20, 30}));
    coloured->setPressedMenuButton(true);
    EXPECT_TRUE(coloured->pressedMenuButton());
    coloured->setPressedMenuButton(false);
    EXPECT_FALSE(coloured->pressedMenuButton());
    // Without a router there is nothing to feed.
    plain->setupGestures();
    EXPECT_TRUE(onView().empty());
    // This layer was never added to a scene and was given neither shelf nor router, so leaving
    // must cope without them.
    plain->onExit();
}

TEST_F(GameLayerTest, RecognisersFeedTheRouterAndLeaveWithTheScene) {
    auto layer = layerWithShelf();
    layer->setupGestures();
    ASSERT_EQ(onView().size(), 3u);
    EXPECT_EQ(onView()[0], layer->tapGr());
    EXPECT_EQ(onView()[1], layer->dragGr());
    EXPECT_EQ(onView()[2], layer->longPressGr());
    EXPECT_DOUBLE_EQ(layer->longPressGr()->minimumPressDuration(), 0.3);
    for (const auto& r : onView()) EXPECT_EQ(r->delegate(), layer->userInteraction().get());

    // The tap recogniser outlives the layer here, as one held elsewhere would.
    auto tap = layer->tapGr();
    // This extra target counts recognised taps apart from the router, so a tap that still reached
    // the old recogniser would show as a count above zero.
    int taps = 0;
    tap->addTarget([&taps](engine::GestureRecognizer&) { ++taps; });
    std::weak_ptr<game::GameLayer> weak = layer;
    // With the local pointer gone, the scene holds the layer, so switchScene is what frees it.
    layer.reset();
    switchScene();
    EXPECT_TRUE(onView().empty());
    EXPECT_TRUE(weak.expired());
    // A tap on the next scene reaches nothing of the old one.
    host->touchBegan(1, 100, 400);
    host->touchEnded(1, 100, 400);
    host->step();
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(tap->state(), engine::GestureState::Possible);
}

TEST_F(GameLayerTest, AFreedLayerThatNeverLeftTakesItsRecognisersAlong) {
    // The layer is never added to the scene, so no exit from the stage can take the three
    // recognisers off; freeing it has to do that.
    auto layer = game::GameLayer::create();
    auto shelf = game::Shelf::create({}, false);
    layer->setShelf(shelf);
    layer->setUserInteraction(game::UserInteraction::create(shelf));
    layer->setupGestures();
    ASSERT_EQ(onView().size(), 3u);
    layer.reset();
    EXPECT_TRUE(onView().empty());
}

TEST_F(GameLayerTest, ObserversAndDelayedCallsEndWithTheLayer) {
    // In the first pass the local pointer keeps the layer alive after it leaves its parent, so
    // leaving alone must end the observer and the pending call. In the second the layer is freed
    // as well.
    for (bool freed : {false, true}) {
        SCOPED_TRACE(freed ? "freed" : "left the stage");
        auto layer = game::GameLayer::create();
        scene->addChild(layer);
        int heard = 0, called = 0;
        layer->addObserver("garmentShapeSwap", [&](const platform::Notification&) { ++heard; });
        // Two calls separate what was due from what was pending: after 0.1 s the one at 0.05 s has
        // run and the one at 0.5 s has not. The full second stepped later would run it if it had
        // survived, taking the count to 2.
        layer->callAfter(0.5, [&] { ++called; });
        layer->callAfter(0.05, [&] { ++called; });
        notifications.post("garmentShapeSwap");
        host->stepSeconds(0.1);
        EXPECT_EQ(heard, 1);
        EXPECT_EQ(called, 1);

        layer->removeFromParent();
        if (freed) layer.reset();
        notifications.post("garmentShapeSwap");
        host->stepSeconds(1);
        EXPECT_EQ(heard, 1);
        EXPECT_EQ(called, 1);
    }
}

TEST_F(GameLayerTest, LeavingReleasesWhatItemsHoldOfTheScene) {
    struct CameraItem : game::ShelfItem {
        void removeDelegate() override { ++released; }
        int released = 0;
    };
    auto camera = std::make_shared<CameraItem>();
    auto layer = game::GameLayer::create();
    auto shelf = game::Shelf::create(
        {game::ShelfPage::create(game::ShelfType::Camera, {camera}, {}, {}, false, false)}, false);
    layer->setShelf(shelf);
    layer->addChild(shelf);
    scene->addChild(layer);
    // The item sits on a page inside the shelf, so leaving has to reach it through both. The test
    // still holds the item, which keeps its count readable.
    layer->removeFromParent();
    EXPECT_EQ(camera->released, 1);
}

class GameLayerSheetTest : public GameLayerTest {
protected:
    void SetUp() override {
        GameLayerTest::SetUp();
        engine::installResourceFormats();
        engine::Image atlas;
        // Four by four pixels at four bytes each is the 64 bytes assigned below. The three sheets
        // written next share this one image and differ in their frame names: first.plist holds
        // first_a.png.
        atlas.width = atlas.height = 4;
        atlas.pixels.assign(64, 200);
        ASSERT_TRUE(atlas.savePNG(bundleFile("atlas.png")));
        for (const char* name : {"first", "second", "other"}) {
            const std::string prefix = name;
            ASSERT_TRUE(fixtures::writeFile(
                bundleFile(prefix + ".plist"),
                fixtures::plistBytes(
                    fixtures::sheet(
                        2, {{prefix + "_a.png", fixtures::frameRecord(2, 0, 0, 2, 2, 0, 0, 2, 2)}},
                        "atlas.png"),
                    false)));
        }
    }
    void TearDown() override {
        // These hooks are static and would otherwise stay in place for later tests; empty
        // functions replace them before the base fixture tears down.
        engine::TextureCache::setPathResolver({});
        engine::TextureCache::setImageReader({});
        engine::SpriteFrameCache::setSheetReader({});
        GameLayerTest::TearDown();
    }
};

TEST_F(GameLayerSheetTest, AFreedLayerUnloadsExactlyTheSheetsItLoaded) {
    auto& frames = director().spriteFrameCache();
    // Loaded straight through the cache, not by the layer, so it must survive the layer's
    // unloading.
    ASSERT_TRUE(frames.addSpriteFramesWithFile("other.plist"));
    auto layer = game::GameLayer::create();
    layer->loadSpriteFrames("first.plist");
    layer->loadSpriteFrames("second.plist");
    // A sheet that cannot be found leaves no entry in the layer's list, which is the list of what
    // it has to unload.
    layer->loadSpriteFrames("absent.plist");
    EXPECT_EQ(layer->loadedSpriteFrames(),
              (std::vector<std::string>{"first.plist", "second.plist"}));
    EXPECT_TRUE(frames.spriteFrameByName("first_a.png"));
    EXPECT_TRUE(frames.spriteFrameByName("second_a.png"));
    layer.reset();
    EXPECT_FALSE(frames.spriteFrameByName("first_a.png"));
    EXPECT_FALSE(frames.spriteFrameByName("second_a.png"));
    EXPECT_TRUE(frames.spriteFrameByName("other_a.png"));
}

// The file form resolves both names in the bundle; a missing pressed file shows the normal image
// pressed, and without the normal file there is no button.
TEST_F(GameLayerSheetTest, AFileButtonShowsItsFilesAndNeedsOnlyTheNormalOne) {
    engine::Image pressedArt;
    pressedArt.width = 6;
    pressedArt.height = 2;
    // Six by two pixels at four bytes each gives 48 bytes. The size differs from the 4 by 4 normal
    // image so that the content sizes tell the two apart.
    pressedArt.pixels.assign(48, 90);
    ASSERT_TRUE(pressedArt.savePNG(bundleFile("pressed.png")));
    using File = game::GameLayer::ImageFile;
    int presses = 0;
    auto count = [&presses](engine::MenuItem*) { ++presses; };

    auto both = game::GameLayer::imageButton(File{"atlas.png"}, File{"pressed.png"}, count);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->normalImage()->contentSize(), (engine::Size{4, 4}));
    EXPECT_EQ(both->selectedImage()->contentSize(), (engine::Size{6, 2}));
    both->activate();
    EXPECT_EQ(presses, 1);

    // A name that resolves to no file and an empty name must both fall back to the normal art;
    // equal textures show it.
    for (const char* pressed : {"absent.png", ""}) {
        SCOPED_TRACE(pressed);
        auto alone = game::GameLayer::imageButton(File{"atlas.png"}, File{pressed}, count);
        ASSERT_TRUE(alone);
        EXPECT_EQ(alone->selectedImage()->texture(), alone->normalImage()->texture());
    }
    EXPECT_FALSE(game::GameLayer::imageButton(File{"absent.png"}, File{"pressed.png"}, count));
}

// Both forms of a manifest hold its sounds from when the layer takes it until the layer is
// freed, and let go of that hold only: another scene's hold on a shared sound stays. The
// loading screen's form preloads the scene's other art first, then its atlases, and what leaves
// with the layer is what its way out chose.
TEST_F(GameLayerSheetTest, AManifestIsHeldFromTheStartAndLetGoOfWithTheLayer) {
    platform::RecordingSoundEngine sound;
    platform::ScopedSoundEngine installed{sound};
    static const game::SceneManifest manifest{{"first.plist", "second.plist"},
                                              {"shared.caf", "own.caf"}};
    auto& frames = director().spriteFrameCache();
    for (bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "through the loading screen" : "at once");
        sound.preloadEffect("shared.caf");  // another scene's hold
        auto layer = game::GameLayer::create();
        if (loaded) {
            layer->useLoadedManifest(manifest, {"other.plist"});
            EXPECT_EQ(layer->texturesToLoad(),
                      (std::vector<std::string>{"other.plist", "first.plist", "second.plist"}));
            // The test does the loader's work here and puts the manifest's sheets in the cache
            // itself.
            ASSERT_TRUE(frames.addSpriteFramesWithFile("first.plist"));
            ASSERT_TRUE(frames.addSpriteFramesWithFile("second.plist"));
            // Naming one sheet of the two leaves second.plist in the cache after the layer is
            // freed.
            layer->unloadWhenFreed({"first.plist"});
        } else {
            layer->useManifest(manifest);
            EXPECT_TRUE(layer->texturesToLoad().empty());
        }
        EXPECT_TRUE(frames.spriteFrameByName("first_a.png"));
        // One hold comes from the loop's own preload and one from the layer, giving 2; own.caf has
        // the layer's hold alone.
        EXPECT_EQ(sound.preloadCount("shared.caf"), 2);
        EXPECT_EQ(sound.preloadCount("own.caf"), 1);
        layer.reset();
        EXPECT_EQ(sound.preloadCount("shared.caf"), 1) << "the other scene's hold stays";
        EXPECT_EQ(sound.preloadCount("own.caf"), 0);
        EXPECT_FALSE(frames.spriteFrameByName("first_a.png"));
        EXPECT_EQ(bool(frames.spriteFrameByName("second_a.png")), loaded)
            << "the way out kept it for the next scene";
        sound.unloadEffect("shared.caf");
        frames.removeSpriteFramesFromFile("second.plist");
    }
}

}  // namespace
