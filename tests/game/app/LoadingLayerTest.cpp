/*
 * Takes the loading screen through its whole route on the run loop's virtual clock: entering under
 * a fade, building the heavy scene by name, preloading its atlases, finishing it and cross-fading
 * to it. SheetLayer plays the heavy scene and writes its stages to a Journal with their times,
 * while Relay sits between the texture loader and the loading screen to record when the atlases
 * are in. Tests then compare the order, the times, the sprite frame cache and pixels read back.
 * Scene makers live in a registry shared between tests, so set-up registers four and tear-down
 * removes them.
 */
#include "game/app/LoadingLayer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Director.h"
#include "engine/actions/Animate.h"
#include "engine/actions/Animation.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/Transition.h"
#include "engine/textures/formats/ResolutionLookup.h"
#include "engine/textures/formats/ResourceFormats.h"
#include "game/app/GameLayer.h"
#include "game/app/LoadTexturesDelegate.h"
#include "game/render/QKAsyncTextureLoader.h"
#include "game/state/GameManager.h"
#include "tests/game/render/SheetFixture.h"
#include "tests/platform/Support.h"
#include "tests/support/GLTest.h"

namespace game {
class Character;
}

namespace {

using game::LoadingLayer;

constexpr engine::Color4B kWhite{255, 255, 255, 255};
constexpr engine::Color4B kBlack{0, 0, 0, 255};
// Each sheet has its own solid colour, so a pixel read back from a sprite tells which sheet it was
// drawn from.
constexpr engine::Color4B kShared{230, 60, 40, 255};
constexpr engine::Color4B kRoomOnly{40, 170, 80, 255};
constexpr engine::Color4B kBenchOnly{50, 80, 220, 255};

// What happened, with the virtual time it happened at.
struct Journal {
    void add(const std::string& what) {
        names.push_back(what);
        times.push_back(loop->now());
    }
    // Gives the time of the first entry with this name, or -1 when there is none. The has check
    // below relies on that, so recorded times must not be negative.
    double at(const std::string& what) const {
        const auto it = std::find(names.begin(), names.end(), what);
        return it == names.end() ? -1 : times[std::size_t(it - names.begin())];
    }
    bool has(const std::string& what) const { return at(what) >= 0; }
    platform::RunLoop* loop = nullptr;
    std::vector<std::string> names;
    std::vector<double> times;
};

// Tells the journal that the atlases are in, then the loading screen.
struct Relay : game::PreloadTarget {
    Relay(Journal& j, std::string n, std::weak_ptr<game::PreloadTarget> t)
        : journal(j), name(std::move(n)), target(std::move(t)) {}
    void preloadedTextures() override {
        journal.add(name + " preloaded");
        // The target is held weakly: a loading screen freed during the preload is skipped, and the
        // journal entry is made either way.
        if (auto t = target.lock()) t->preloadedTextures();
    }
    Journal& journal;
    std::string name;
    std::weak_ptr<game::PreloadTarget> target;
};

// A scene layer like the game's heavy scenes: it preloads its atlases, shows a sprite of each
// of its frames side by side once finished (keeping their sheets with the base layer's
// bookkeeping too), and unloads its atlases when it is freed.
class SheetLayer : public game::GameLayer, public game::LoadTexturesDelegate {
public:
    SheetLayer(Journal& j, std::string name, std::vector<std::string> textures,
               std::vector<std::string> frames)
        : journal_(j),
          name_(std::move(name)),
          textures_(std::move(textures)),
          frames_(std::move(frames)) {}
    ~SheetLayer() override {
        // The entry is written before the atlases are unloaded, and through a reference, so the
        // journal has to outlive the layer.
        journal_.add(name_ + " freed");
        game::QKAsyncTextureLoader::unloadTextures(textures_);
    }
    void preloadTexturesWithTarget(const std::shared_ptr<game::PreloadTarget>& target) override {
        journal_.add(name_ + " preload");
        // The loader is given the relay, not the target itself, so the atlases' arrival is noted
        // before the loading screen hears of it. The member keeps the relay alive as long as the
        // layer.
        relay_ = std::make_shared<Relay>(journal_, name_, target);
        loader_.preloadTextures(textures_, relay_);
    }
    void postInit() override {
        journal_.add(name_ + " postInit");
        // This runs after the preload, so the sheets are expected in the cache already.
        // loadSpriteFrames also puts them in the base layer's list, which is unloaded when the
        // layer is freed.
        for (const auto& texture : textures_) {
            loadSpriteFrames(game::QKAsyncTextureLoader::sheetNameForTexture(texture));
        }
        // Sprites go at x = 80, then 240, 160 apart and at y = 240, and the pixel checks read
        // those same points. A frame that is missing is noted and takes up no place.
        float x = 80;
        for (const auto& frame : frames_) {
            auto sprite = engine::Sprite::createWithSpriteFrameName(frame);
            if (!sprite) {
                journal_.add("missing " + frame);
                continue;
            }
            sprite->setScale(10);
            sprite->setPosition({x, 240});
            addChild(sprite);
            x += 160;
        }
    }
    void onEnterTransitionDidFinish() override {
        GameLayer::onEnterTransitionDidFinish();
        journal_.add(name_ + " shown");
    }

private:
    Journal& journal_;
    std::string name_;
    std::vector<std::string> textures_;
    std::vector<std::string> frames_;
    game::QKAsyncTextureLoader loader_;
    std::shared_ptr<Relay> relay_;
};

// Notes when the way into the scene it is in has ended.
struct Probe : engine::Node {
    Probe(Journal& j, std::string w) : journal(j), what(std::move(w)) {}
    void onEnterTransitionDidFinish() override {
        Node::onEnterTransitionDidFinish();
        journal.add(what);
    }
    Journal& journal;
    std::string what;
};

const char* const kScenes[] = {LoadingLayer::kDressingRoom, LoadingLayer::kWorkBench,
                               LoadingLayer::kPhotoPattern, LoadingLayer::kCharacterPhoto};

class LoadingLayerTest : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        engine::installResourceFormats();
        engine::ResolutionLookup::clearCache();
        journal.loop = &host->runLoop();
        const std::string bundle = temp.file("bundle");
        ASSERT_TRUE(sheetfixture::copyFromBuiltBundle(
            bundle, {"Shaders", "emptyTexture.pvr.ccz", "loading.plist", "loading.png"}));
        ASSERT_TRUE(sheetfixture::writeSheet(bundle, "shared", {"shared_1.png"}, kShared));
        ASSERT_TRUE(sheetfixture::writeSheet(bundle, "room_only", {"room_1.png"}, kRoomOnly));
        ASSERT_TRUE(sheetfixture::writeSheet(bundle, "bench_only", {"bench_1.png"}, kBenchOnly));
        // Every scene a plain layer that loads nothing, unless a test says otherwise.
        for (const char* name : kScenes) {
            // The maker captures this and writes to the journal and requests, so it must not
            // outlast the fixture; TearDown unregisters it. A test that registers the same name
            // again replaces it.
            LoadingLayer::registerScene(name, [this, name](const LoadingLayer::SceneRequest& r) {
                journal.add(std::string("build ") + name + " for " + r.characterName);
                requests.push_back(r);
                return std::make_shared<SheetLayer>(journal, name, std::vector<std::string>{},
                                                    std::vector<std::string>{});
            });
        }
        director().runWithScene(engine::Scene::create());
        host->step();
    }
    void TearDown() override {
        // Ending the director lets its scenes go while the journal still exists, which matters
        // because SheetLayer's destructor writes to it. The makers are removed after that.
        director().end();
        host->step();
        for (const char* name : kScenes) LoadingLayer::unregisterScene(name);
        engine::ResolutionLookup::clearCache();
        GLTest::TearDown();
    }

    // Fades into the loading scene as the game's scenes do.
    void enter(const std::shared_ptr<engine::Scene>& loading, engine::Color4B colour) {
        ASSERT_TRUE(loading);
        director().replaceScene(
            engine::TransitionFade::create(0.3f, loading, {colour.r, colour.g, colour.b}));
    }
    // Frames until the journal holds `what`.
    void stepUntil(const std::string& what) {
        ASSERT_TRUE(GLTest::stepUntil([&] { return journal.has(what); })) << what;
    }
    engine::Color4B pixel(int x, int y) {
        const engine::Image image = host->readPixels();
        // Four bytes a pixel, rows one after another: in an image 320 wide, pixel (80, 240) starts
        // at byte (240 * 320 + 80) * 4 = 307520.
        const auto* p = &image.pixels[(std::size_t(y) * image.width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    bool hasFrame(const std::string& name) {
        return director().spriteFrameCache().spriteFrameByName(name) != nullptr;
    }

    Journal journal;
    std::vector<LoadingLayer::SceneRequest> requests;
};

TEST_F(LoadingLayerTest, StepsInOrderOnTheVirtualClock) {
    auto& state = game::GameManager::sharedManager();
    state.characterName = "Lynx";
    // The accessory and the visit count are planted to tell two kinds of state apart: the reset
    // must empty the first and keep the second, and the name must come through too.
    state.accessories = {"Hat.png"};
    state.numberOfVisitsToWorkbench = 2;
    // These checks run inside the maker, the moment at which a new scene could first read the
    // state, so they show the reset has finished before the scene is built.
    LoadingLayer::registerScene(LoadingLayer::kDressingRoom, [&](const auto& request) {
        journal.add("build " + request.characterName);
        EXPECT_EQ(state.characterName, "Lynx") << "the name is put back after the reset";
        EXPECT_TRUE(state.accessories.empty()) << "a new game was started";
        EXPECT_TRUE(state.shirtBodyPattern && state.pantsPattern) << "and its outfit dealt";
        EXPECT_EQ(state.numberOfVisitsToWorkbench, 2);
        return std::make_shared<SheetLayer>(journal, "room",
                                            std::vector<std::string>{"shared.png", "room_only.png"},
                                            std::vector<std::string>{"shared_1.png", "room_1.png"});
    });
    auto scene = LoadingLayer::transitionToDressingRoomWithColor(kWhite, true, true);
    ASSERT_TRUE(scene);
    std::weak_ptr<engine::Node> loadingLayer = scene->children().at(0);
    scene->addChild(std::make_shared<Probe>(journal, "loading shown"));
    const double tapped = host->runLoop().now();
    enter(scene, kWhite);
    // The test lets go of the scene so that the weak pointer taken above can expire once the
    // director drops it.
    scene.reset();
    stepUntil("room shown");

    EXPECT_EQ(journal.names,
              (std::vector<std::string>{"loading shown", "build Lynx", "room preload",
                                        "room preloaded", "room postInit", "room shown"}));
    // The fade lasts 0.3 s, and up to three more frames of 1/60 s are allowed for it to start and
    // end, so the upper bound is 0.35 s. The 1e-6 absorbs rounding.
    const double shown = journal.at("loading shown");
    EXPECT_GE(shown - tapped, 0.3 - 1e-6) << "under the caller's fade";
    EXPECT_LE(shown - tapped, 0.3 + 3.0 / 60);
    // These steps keep to the run loop's clock, not to frames: each is 0.01 s after the one
    // before, to within 1e-9, though a frame of 1/60 s is longer than that. With the loading scene
    // shown at 1.00, the build falls at 1.01 and the preload at 1.02.
    EXPECT_NEAR(journal.at("build Lynx") - shown, 0.01, 1e-9);
    EXPECT_NEAR(journal.at("room preload") - journal.at("build Lynx"), 0.01, 1e-9);
    EXPECT_NEAR(journal.at("room postInit") - journal.at("room preloaded"), 0.01, 1e-9);
    const double crossFade = journal.at("room shown") - journal.at("room postInit");
    EXPECT_GE(crossFade, 0.3 - 1e-6);
    EXPECT_LE(crossFade, 0.3 + 3.0 / 60);

    EXPECT_TRUE(loadingLayer.expired()) << "the loading scene goes with the cross-fade";
    EXPECT_FALSE(hasFrame("loader_1.png")) << "and takes the loader's frames with it";
    EXPECT_EQ(pixel(80, 240), kShared);
    EXPECT_EQ(pixel(240, 240), kRoomOnly);
    EXPECT_EQ(state.characterName, "Lynx");
}

TEST_F(LoadingLayerTest, TheLoaderTurnsInTheCornerWhileTheSceneLoads) {
    auto scene = LoadingLayer::transitionToWorkBenchWithColor(kWhite, true);
    ASSERT_TRUE(scene);
    auto layer = std::dynamic_pointer_cast<LoadingLayer>(scene->children().at(0));
    ASSERT_TRUE(layer && layer->loader() && layer->loadingAnimation());
    const auto& loader = *layer->loader();
    const engine::Size size = loader.contentSize();
    EXPECT_GT(size.width, 0);
    EXPECT_EQ(loader.anchorPoint(), engine::Vec2(0.5f, 0.5f));
    // The loader's centre is half its width plus 20 in from the right edge of a 320 wide screen,
    // and it rests on the bottom edge. A loader 40 wide would be centred at x = 320 - 20 - 20 =
    // 280.
    EXPECT_EQ(loader.position(), engine::Vec2(320 - size.width / 2 - 20, size.height / 2));
    EXPECT_EQ(layer->loadingAnimation()->animation()->frames().size(), 10u);
    // Ten frames in 0.5 s is 0.05 s a frame, so the 0.1 s stepped further down is long enough to
    // change the picture.
    EXPECT_FLOAT_EQ(layer->loadingAnimation()->duration(), 0.5f);
    EXPECT_EQ(loader.numberOfRunningActions(), 0u) << "still under the caller's fade";

    enter(scene, kWhite);
    // The loader starts to turn once the caller's fade has ended; the two frames past 0.3 s give
    // the fade time to be taken up and finished.
    host->stepSeconds(0.3 + 2.0 / 60);
    EXPECT_EQ(loader.numberOfRunningActions(), 1u);
    const auto first = loader.displayFrame();
    host->stepSeconds(0.1);
    EXPECT_NE(loader.displayFrame(), first) << "the loader turns";
}

TEST_F(LoadingLayerTest, EachWayInMakesItsLoadingScreen) {
    // The dressed figure only travels; a stand-in pointer is all the loading screen sees.
    auto figureOwner = std::make_shared<int>(0);
    // The aliasing constructor shares ownership with the int while pointing at it as a Character.
    // That type is declared here without a definition, so the pointer can be passed on and
    // compared but must not be dereferenced.
    std::shared_ptr<game::Character> figure(figureOwner,
                                            reinterpret_cast<game::Character*>(figureOwner.get()));
    struct Case {
        std::shared_ptr<engine::Scene> scene;
        const char* name;
        engine::Color4B colour;
        bool loader, reset, figure;
    };
    // Making a loading screen does not enter it, so five can exist side by side; the last is
    // entered after the loop.
    const Case cases[] = {
        {LoadingLayer::transitionToDressingRoomWithColor(kWhite, true, true),
         LoadingLayer::kDressingRoom, kWhite, true, true, false},
        {LoadingLayer::transitionToDressingRoomWithColor(kWhite, true, false),
         LoadingLayer::kDressingRoom, kWhite, true, false, false},
        {LoadingLayer::transitionToWorkBenchWithColor(kBlack, false), LoadingLayer::kWorkBench,
         kBlack, false, false, false},
        {LoadingLayer::transitionToPhotoPatternWithColor(kBlack, false),
         LoadingLayer::kPhotoPattern, kBlack, false, false, false},
        {LoadingLayer::transitionToCharacterPhotoLayerWithColor(kWhite, true, figure),
         LoadingLayer::kCharacterPhoto, kWhite, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.scene);
        ASSERT_EQ(c.scene->children().size(), 1u);
        auto layer = std::dynamic_pointer_cast<LoadingLayer>(c.scene->children()[0]);
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->nextSceneName(), c.name);
        EXPECT_EQ(layer->transitionColor(), c.colour);
        EXPECT_EQ(layer->color(), (engine::Color3B{c.colour.r, c.colour.g, c.colour.b}));
        EXPECT_EQ(layer->opacity(), c.colour.a);
        EXPECT_EQ(layer->contentSize(), engine::Size(320, 480));
        EXPECT_EQ(layer->loader() != nullptr, c.loader);
        EXPECT_EQ(layer->shouldResetGame(), c.reset);
        EXPECT_EQ(layer->character() == figure, c.figure);
    }

    // The figure reaches the character photo layer's maker.
    enter(cases[4].scene, kWhite);
    stepUntil(std::string("CharacterPhoto shown"));
    // One request in total shows that the four loading scenes that were not entered built nothing.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].character, figure);
}

TEST_F(LoadingLayerTest, AnUnreachableSceneLeavesTheRunningOneAlone) {
    LoadingLayer::unregisterScene(LoadingLayer::kPhotoPattern);
    auto running = director().runningScene();
    platform::testsupport::CapturedLog log;
    auto scene = LoadingLayer::transitionToPhotoPatternWithColor(kBlack, false);
    EXPECT_FALSE(scene);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("PhotoPattern"), std::string::npos) << log.lines[0];
    // The scene is null here. The transition made from it and the replacement that follows must
    // leave the director on the scene it was running.
    director().replaceScene(engine::TransitionFade::create(0.3f, scene));
    host->stepSeconds(0.5);
    EXPECT_EQ(director().runningScene(), running);
}

// Light scenes and heavy ones are found by name in the one registry: a light scene's name makes
// its whole scene and never a loading screen, a heavy one's the loading screen and never a
// scene of its own, and a name registered again takes the kind it was registered with last.
TEST_F(LoadingLayerTest, EveryScenesNameLeadsTheOneWayItIsEntered) {
    int made = 0;
    // The explicit SceneMaker picks the kind without a request, which returns a whole scene; the
    // makers in SetUp take a SceneRequest and return a layer.
    LoadingLayer::registerScene(LoadingLayer::kCharacterMenu, LoadingLayer::SceneMaker([&made] {
                                    ++made;
                                    return engine::Scene::create("CharacterMenu");
                                }));
    EXPECT_TRUE(LoadingLayer::canReach(LoadingLayer::kCharacterMenu));
    auto menu = LoadingLayer::sceneNamed(LoadingLayer::kCharacterMenu);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->name(), "CharacterMenu");
    EXPECT_EQ(made, 1);

    platform::testsupport::CapturedLog log;
    EXPECT_FALSE(LoadingLayer::sceneNamed(LoadingLayer::kTitle)) << "never registered";
    EXPECT_FALSE(LoadingLayer::canReach(LoadingLayer::kTitle));
    EXPECT_FALSE(LoadingLayer::sceneNamed(LoadingLayer::kWorkBench)) << "comes by the loader";
    // One line is for the unknown title and one for the workbench, which is known but heavy.
    // canReach adds none.
    EXPECT_EQ(log.lines.size(), 2u);

    // The workbench registered as a light scene is no longer built by the loading screen.
    LoadingLayer::registerScene(LoadingLayer::kWorkBench,
                                LoadingLayer::SceneMaker([] { return engine::Scene::create(); }));
    EXPECT_TRUE(LoadingLayer::sceneNamed(LoadingLayer::kWorkBench));
    // The later registration has changed the name's kind, so the way through the loading screen
    // now yields null.
    EXPECT_FALSE(LoadingLayer::transitionToWorkBenchWithColor(kBlack, false));
    LoadingLayer::unregisterScene(LoadingLayer::kCharacterMenu);
    EXPECT_FALSE(LoadingLayer::canReach(LoadingLayer::kCharacterMenu));
    EXPECT_EQ(made, 1);
}

TEST_F(LoadingLayerTest, AFreedLoadingScreenCancelsItsSteps) {
    auto scene = LoadingLayer::transitionToWorkBenchWithColor(kWhite, false);
    ASSERT_TRUE(scene);
    std::weak_ptr<engine::Node> layer = scene->children().at(0);
    // Straight in, without a fade: its first step is due 0.01 s from now.
    host->makeCurrent();
    // The test's one strong pointer is moved to the director, so replacing the scene later frees
    // the loading layer.
    director().replaceScene(std::move(scene));
    director().mainLoop(hosts::HeadlessHost::kFrameDt);
    // One call is waiting on the run loop, the first step. After the layer is gone the count must
    // be 0, since a call left behind would run with its owner freed.
    ASSERT_EQ(host->runLoop().pendingCount(), 1u);
    director().replaceScene(engine::Scene::create());
    director().mainLoop(hosts::HeadlessHost::kFrameDt);
    EXPECT_TRUE(layer.expired());
    EXPECT_EQ(host->runLoop().pendingCount(), 0u);
    host->stepSeconds(0.5);
    EXPECT_TRUE(journal.names.empty()) << "nothing was built";
}

// Taken off the stage while something still holds it, a loading screen goes no further: its
// steps end with its registrations, so it builds nothing and replaces nothing.
TEST_F(LoadingLayerTest, AReplacedLoadingScreenStillHeldGoesNoFurther) {
    // Unlike in the test above, the scene stays held here, so it is not freed and the steps have
    // to end when it leaves the stage.
    auto scene = LoadingLayer::transitionToWorkBenchWithColor(kWhite, false);
    ASSERT_TRUE(scene);
    host->makeCurrent();
    director().replaceScene(scene);
    director().mainLoop(hosts::HeadlessHost::kFrameDt);
    ASSERT_EQ(host->runLoop().pendingCount(), 1u);
    auto next = engine::Scene::create("Next");
    director().replaceScene(next);
    director().mainLoop(hosts::HeadlessHost::kFrameDt);
    host->stepSeconds(0.5);
    EXPECT_TRUE(journal.names.empty()) << "nothing was built";
    EXPECT_EQ(director().runningScene(), next);
}

TEST_F(LoadingLayerTest, ReturningKeepsTheOutfitAndALoaderlessScreenStillDropsTheLoaderFrames) {
    auto& state = game::GameManager::sharedManager();
    state.characterName = "girl";
    state.accessories = {"Glasses_Round.png"};
    // A loader sheet some earlier loading screen left behind.
    director().spriteFrameCache().addSpriteFramesWithFile("loading.plist");
    ASSERT_TRUE(hasFrame("loader_1.png"));

    auto scene = LoadingLayer::transitionToDressingRoomWithColor(kBlack, false, false);
    ASSERT_TRUE(scene);
    enter(scene, kBlack);
    scene.reset();
    stepUntil("DressingRoom shown");
    EXPECT_TRUE(journal.has("build DressingRoom for girl"));
    EXPECT_EQ(state.accessories, std::vector<std::string>{"Glasses_Round.png"});
    EXPECT_EQ(state.characterName, "girl");
    EXPECT_FALSE(hasFrame("loader_1.png"));
}

TEST_F(LoadingLayerTest, TwoScenesOnOneSheetSwitchWithNothingMissing) {
    for (const auto& [scene, own, frame] :
         {std::tuple{LoadingLayer::kDressingRoom, "room", "room"},
          std::tuple{LoadingLayer::kWorkBench, "bench", "bench"}}) {
        // For "room" this gives the sheets shared.png and room_only.png and the frames
        // shared_1.png and room_1.png. The captured strings are copies, so the maker does not
        // depend on the loop's tuple.
        LoadingLayer::registerScene(
            scene, [this, own = std::string(own), frame = std::string(frame)](const auto&) {
                journal.add(own + " built");
                return std::make_shared<SheetLayer>(
                    journal, own, std::vector<std::string>{"shared.png", own + "_only.png"},
                    std::vector<std::string>{"shared_1.png", frame + "_1.png"});
            });
    }
    // Into the dressing room, over to the workbench and back.
    enter(LoadingLayer::transitionToDressingRoomWithColor(kWhite, true, false), kWhite);
    stepUntil("room shown");
    EXPECT_EQ(pixel(80, 240), kShared);
    EXPECT_EQ(pixel(240, 240), kRoomOnly);

    journal.names.clear();
    journal.times.clear();
    enter(LoadingLayer::transitionToWorkBenchWithColor(kWhite, true), kWhite);
    stepUntil("bench shown");
    // The dressing room and its atlases went as the loading screen came in, before the
    // workbench loaded the same sheet again.
    EXPECT_EQ(journal.names,
              (std::vector<std::string>{"room freed", "bench built", "bench preload",
                                        "bench preloaded", "bench postInit", "bench shown"}));
    // The shared sheet went with the dressing room and was loaded again for the workbench. Nothing
    // loaded room_only again, so the absence of room_1.png shows that the old atlas really went.
    EXPECT_TRUE(hasFrame("shared_1.png"));
    EXPECT_FALSE(hasFrame("room_1.png"));
    EXPECT_EQ(pixel(80, 240), kShared);
    EXPECT_EQ(pixel(240, 240), kBenchOnly);

    journal.names.clear();
    enter(LoadingLayer::transitionToDressingRoomWithColor(kWhite, true, false), kWhite);
    // Every frame of the way, the workbench shows its shared sprite until it is gone: the
    // sprite differs from the bare background unless the veil covers both.
    for (int i = 0; i < 100000 && !journal.has("room shown"); ++i) {
        host->step();
        const engine::Color4B background = pixel(160, 400);
        // A white background can mean the veil hides everything, so the comparison is skipped
        // then; after the workbench is freed there is no sprite of its own to look for.
        if (!journal.has("bench freed") && background != kWhite) {
            EXPECT_NE(pixel(80, 240), background) << "frame " << i << ": the sprite is gone";
        }
    }
    // SheetLayer adds a "missing" entry when a frame name gives no sprite, so these two show that
    // both frames were in the cache at postInit.
    EXPECT_FALSE(journal.has("missing shared_1.png"));
    EXPECT_FALSE(journal.has("missing room_1.png"));
    EXPECT_EQ(pixel(80, 240), kShared);
    EXPECT_EQ(pixel(240, 240), kRoomOnly);
}

}  // namespace
