/*
 * Runs scene transitions frame by frame and checks the order of life-cycle calls, the blended
 * pixels, the number of draws and the reported scene name. LoggingScene writes its events into a
 * log owned by the test, and CountingNode counts its draws, so the tests can observe what the
 * director does with each scene. A test starts a first scene, steps once so that it is really
 * running, replaces it with a transition and then steps through time. Where a test loops over both
 * kinds of transition, it ends the director after each pass so that the next one starts afresh.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Director.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Transition.h"
#include "tests/platform/Support.h"
#include "tests/support/GLTest.h"

namespace {

using Log = std::vector<std::string>;

// A scene that writes its life-cycle calls and its destruction into a shared log.
class LoggingScene : public engine::Scene {
public:
    // The log is kept by reference and the destructor still writes to it, so it must outlive the
    // scene. That is why the test declares its log before any scene pointer.
    LoggingScene(std::string name, Log& log) : name_(std::move(name)), log_(log) {
        setContentSize({320, 480});
    }
    ~LoggingScene() override { log_.push_back(name_ + " destroyed"); }
    // The base class runs first in each of these overrides, so an entry appears only after the
    // engine's own work for that call is done.
    void onEnter() override {
        Scene::onEnter();
        log_.push_back(name_ + " enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        log_.push_back(name_ + " enterTransitionDidFinish");
    }
    void onExit() override {
        Scene::onExit();
        log_.push_back(name_ + " exit");
    }

private:
    std::string name_;
    Log& log_;
};

// A node that counts how often it is drawn.
class CountingNode : public engine::Node {
public:
    // Must call the base after counting, or the node's children would no longer be drawn.
    void visit(engine::Renderer& renderer, const engine::Mat4& parentTransform) override {
        ++visits;
        Node::visit(renderer, parentTransform);
    }
    int visits = 0;
};

class TransitionTest : public testsupport::GLTest {};

TEST_F(TransitionTest, IncomingEntersAtTheStartAndTheOutgoingGoesInOneStepAtTheEnd) {
    for (const bool crossFade : {false, true}) {
        Log log;
        {
            // The inner block drops the test's own pointer to the outgoing scene. If it lived on,
            // the scene could not be destroyed at the end of the transition and the expected log
            // entry would be absent.
            auto first = std::make_shared<LoggingScene>("out", log);
            director().runWithScene(first);
        }
        host->step();
        auto second = std::make_shared<LoggingScene>("in", log);
        std::shared_ptr<engine::Scene> transition;
        if (crossFade) {
            transition = engine::TransitionCrossFade::create(0.3f, second);
        } else {
            transition = engine::TransitionFade::create(0.3f, second);
        }
        director().replaceScene(transition);
        // Discards what starting the first scene and replacing it have logged, so the next check
        // sees the events of a single step.
        log.clear();
        host->step();
        EXPECT_EQ(log, Log{"in enter"}) << "the incoming scene enters as the transition starts";

        // A delayed call due just after the transition ends sees the outgoing scene gone.
        bool outGoneBeforeCall = false;
        // Due after 0.3 + 0.025 = 0.325 s, shortly past the 0.3 s transition. The lambda refers to
        // locals, which is fine because it runs inside stepSeconds below, while they still exist.
        host->runLoop().callAfter(0.3 + 1.5 / 60, nullptr, [&] {
            outGoneBeforeCall = std::find(log.begin(), log.end(), "out destroyed") != log.end();
        });
        log.clear();
        host->stepSeconds(0.5);
        // The whole log is compared, so order and number both count: the outgoing scene exits, the
        // incoming one is told that the transition is over, and only then is the outgoing one
        // destroyed.
        EXPECT_EQ(log, (Log{"out exit", "in enterTransitionDidFinish", "out destroyed"}))
            << (crossFade ? "cross-fade" : "fade");
        EXPECT_TRUE(outGoneBeforeCall);
        EXPECT_EQ(director().runningScene(), second);
        // Gives up the test's pointer to the transition before the director ends, so this pass
        // holds nothing of it when the next begins.
        transition.reset();
        director().end();
        log.clear();
    }
}

TEST_F(TransitionTest, FadeGoesThroughTheColourAndEndsOnTheIncomingScene) {
    auto first = engine::Scene::create();
    first->addChild(engine::LayerColor::create({255, 0, 0, 255}));
    auto second = engine::Scene::create();
    second->addChild(engine::LayerColor::create({0, 0, 255, 255}));
    director().runWithScene(first);
    host->step();
    director().replaceScene(engine::TransitionFade::create(1.0f, second, {255, 255, 255}));
    host->stepSeconds(0.5);  // the middle: all veil
    const auto middle = host->readPixels();
    // Neither scene has any green, red being (255, 0, 0) and blue (0, 0, 255), so a high green
    // value can come only from the white veil.
    EXPECT_GT(middle.pixel(10, 10)[1], 230) << "white veil at the half-way point";
    host->stepSeconds(0.6);
    const auto end = host->readPixels();
    // By now 0.5 + 0.6 = 1.1 s have been stepped, past the end of the one-second fade.
    EXPECT_EQ(end.pixel(10, 10)[2], 255);
    EXPECT_EQ(end.pixel(10, 10)[0], 0);
}

TEST_F(TransitionTest, CrossFadeBlendsBothScenes) {
    auto first = engine::Scene::create();
    first->addChild(engine::LayerColor::create({255, 0, 0, 255}));
    auto second = engine::Scene::create();
    second->addChild(engine::LayerColor::create({0, 0, 255, 255}));
    director().runWithScene(first);
    host->step();
    director().replaceScene(engine::TransitionCrossFade::create(1.0f, second));
    host->stepSeconds(0.5);
    const auto shot = host->readPixels();
    const auto* p = shot.pixel(10, 10);
    // Half of 255 is 127.5. The tolerance of 12 is about 5 % of the full range, which leaves room
    // for a progress that is a few frames off the exact middle.
    EXPECT_NEAR(p[0], 128, 12);
    EXPECT_NEAR(p[2], 128, 12);
}

TEST_F(TransitionTest, TheOutgoingSceneIsDrawnOnceAndShownAsItStoodWhenTheTransitionBegan) {
    for (const bool crossFade : {false, true}) {
        auto first = engine::Scene::create();
        auto red = engine::LayerColor::create({255, 0, 0, 255});
        auto counter = std::make_shared<CountingNode>();
        first->addChild(red);
        first->addChild(counter);
        auto second = engine::Scene::create();
        auto secondCounter = std::make_shared<CountingNode>();
        second->addChild(engine::LayerColor::create({0, 0, 255, 255}));
        second->addChild(secondCounter);
        director().runWithScene(first);
        host->step();
        // The first scene has already been drawn normally, so later draws are counted from this
        // number.
        const int before = counter->visits;
        if (crossFade) {
            director().replaceScene(engine::TransitionCrossFade::create(1.0f, second));
        } else {
            director().replaceScene(engine::TransitionFade::create(1.0f, second));
        }
        host->step();
        // What the outgoing scene does from now on is not seen.
        red->setColor({0, 255, 0});
        host->stepSeconds(0.2);
        const auto shot = host->readPixels();
        const auto* p = shot.pixel(10, 10);
        const char* kind = crossFade ? "cross-fade" : "fade";
        EXPECT_EQ(counter->visits - before, 1) << kind;
        EXPECT_LT(p[1], 10) << kind << ": the outgoing scene's later colour shows";
        // With linear progress, 0.2 s into a cross-fade leaves 255 * 0.8 = 204 of the red and
        // brings in about 51 of the blue. A fade whose veil is full at 0.5 s is 0.4 covered and
        // leaves about 153. Both lie well clear of the bounds.
        EXPECT_GT(p[0], 100) << kind << ": the outgoing scene's colour is gone";
        if (crossFade) {
            EXPECT_GT(secondCounter->visits, 10) << "the incoming scene is drawn every frame";
            EXPECT_GT(p[2], 20) << "the incoming scene shows under the outgoing one";
        }
        host->stepSeconds(1.0);
        EXPECT_EQ(director().runningScene(), second) << kind;
        director().end();
    }
}

TEST_F(TransitionTest, AScenesNameIsShownOnceItStandsAloneNotDuringItsTransition) {
    // Starts capturing before the first scene, so the count at the end covers every showing in
    // this test.
    platform::testsupport::CapturedLog logged;
    director().runWithScene(engine::Scene::create("First"));
    host->step();
    EXPECT_EQ(director().shownSceneName(), "First");
    const unsigned shown = director().scenesShown();

    director().replaceScene(engine::TransitionFade::create(0.3f, engine::Scene::create("Second")));
    host->step();
    EXPECT_EQ(director().shownSceneName(), "First") << "still in the transition";
    EXPECT_EQ(director().scenesShown(), shown);
    host->stepSeconds(0.5);
    EXPECT_EQ(director().shownSceneName(), "Second");
    EXPECT_EQ(director().scenesShown(), shown + 1);

    // The same scene name again still counts as a new showing.
    director().replaceScene(engine::Scene::create("Second"));
    host->step();
    EXPECT_EQ(director().scenesShown(), shown + 2);
    // One line comes from the end of the transition and one from the direct replacement, although
    // the name did not change in between.
    EXPECT_EQ(std::count(logged.lines.begin(), logged.lines.end(), "Showing scene Second"), 2);
    director().end();
}

}  // namespace
