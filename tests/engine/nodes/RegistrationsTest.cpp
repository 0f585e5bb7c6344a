/*
 * Checks that gesture recognisers, notification observers and delayed calls stop reaching their
 * callbacks once the owner that registered them is cleaned up or destroyed. A layer registers the
 * first two when constructed and a delayed call on request; its callbacks add to counters kept
 * outside it. The fixture sets off all three sources together, and tests compare the counters
 * before and after the owner goes. The gesture view's own list shows whether a recogniser is
 * attached.
 */
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/base/Registrations.h"
#include "engine/input/TapGestureRecognizer.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "tests/support/GLTest.h"

namespace {

// How often anything reached a layer, counted outside it so that it can be read after the
// layer is gone.
struct Reached {
    int taps = 0, notes = 0, calls = 0;
};

// A layer that registers one of each and counts in its own members too: a registration that
// outlived it would write to freed memory, which the sanitiser build reports.
class RegisteringLayer : public engine::Layer {
public:
    explicit RegisteringLayer(Reached& reached) : reached_(reached) {
        tap_ = engine::TapGestureRecognizer::create();
        tap_->addTarget([this](engine::GestureRecognizer& r) {
            // Other states are passed over, so one tap adds one to the count.
            if (r.state() != engine::GestureState::Ended) return;
            ++own_;
            ++reached_.taps;
        });
        registrations().addGestureRecognizer(tap_);
        registrations().addObserver("ping", nullptr, [this](const platform::Notification&) {
            ++own_;
            ++reached_.notes;
        });
    }

    void callLater(double seconds) {
        registrations().callAfter(seconds, [this] {
            ++own_;
            ++reached_.calls;
        });
    }

    std::shared_ptr<engine::TapGestureRecognizer> tap_;

private:
    Reached& reached_;
    int own_ = 0;
};

class RegistrationsTest : public testsupport::GLTest {
protected:
    void tap() {
        host->touchBegan(1, 50, 50);
        host->step();
        host->touchEnded(1, 50, 50);
        host->step();
    }

    // Fires every source once and lets the run loop's calls come due.
    void fireAll() {
        tap();
        notifications.post("ping");
        // One second outlasts the longest delay used here, 0.5, so a call that was wrongly left
        // pending would run and be counted.
        host->stepSeconds(1.0);
    }

    const std::vector<std::shared_ptr<engine::GestureRecognizer>>& onView() {
        return director().gestureView().gestureRecognizers();
    }
};

TEST_F(RegistrationsTest, AReplacedSceneIsReachedByNothingItRegistered) {
    Reached reached;
    auto scene = engine::Scene::create();
    auto layer = std::make_shared<RegisteringLayer>(reached);
    scene->addChild(layer);
    EXPECT_TRUE(onView().empty()) << "attached only once the layer runs";
    director().runWithScene(scene);
    host->step();
    ASSERT_EQ(onView().size(), 1u);

    layer->callLater(0.2);
    fireAll();
    EXPECT_EQ(reached.taps, 1);
    EXPECT_EQ(reached.notes, 1);
    EXPECT_EQ(reached.calls, 1);

    layer->callLater(0.5);  // still pending when the scene goes
    // A weak pointer watches the layer without keeping it. With both shared pointers reset, the
    // swap of scenes drops the last owner.
    std::weak_ptr<RegisteringLayer> gone = layer;
    layer.reset();
    scene.reset();
    director().replaceScene(engine::Scene::create());
    host->step();
    // Checked before firing again, since the counts below say nothing about a destroyed owner
    // unless the layer is really gone.
    ASSERT_TRUE(gone.expired());
    EXPECT_TRUE(onView().empty());

    fireAll();
    EXPECT_EQ(reached.taps, 1);
    EXPECT_EQ(reached.notes, 1);
    EXPECT_EQ(reached.calls, 1);
    EXPECT_EQ(notifications.observerCount(), 0u);
}

TEST_F(RegistrationsTest, RecognisersFollowTheNodeOffAndOnStageUntilCleanup) {
    Reached reached;
    auto scene = engine::Scene::create();
    // The scene runs before the layer is added, so the recogniser attaches inside addChild and no
    // step is needed.
    director().runWithScene(scene);
    host->step();
    auto layer = std::make_shared<RegisteringLayer>(reached);
    scene->addChild(layer);
    ASSERT_EQ(onView().size(), 1u);

    layer->removeFromParent(false);
    EXPECT_TRUE(onView().empty()) << "off stage, no touches";
    notifications.post("ping");
    EXPECT_EQ(reached.notes, 1) << "an observer lasts while its owner is kept";

    scene->addChild(layer);
    ASSERT_EQ(onView().size(), 1u) << "back on stage, attached again";
    tap();
    EXPECT_EQ(reached.taps, 1);

    layer->callLater(0.2);
    // The test still holds the layer, so it is cleanup, not destruction, that ends the
    // registrations and drops the pending call.
    layer->removeFromParent(true);
    EXPECT_TRUE(onView().empty());
    EXPECT_TRUE(layer->registrations().gestureRecognizers().empty());
    fireAll();
    EXPECT_EQ(reached.taps, 1);
    EXPECT_EQ(reached.notes, 1);
    EXPECT_EQ(reached.calls, 0);
}

TEST_F(RegistrationsTest, AnOwnerOfItsOwnEndsEverythingWhenItGoes) {
    int reached = 0;
    auto tap = engine::TapGestureRecognizer::create();
    tap->addTarget([&](engine::GestureRecognizer& r) {
        if (r.state() == engine::GestureState::Ended) ++reached;
    });
    {
        // Belongs to no node, so the recogniser attaches at once, and the end of this block ends
        // the registrations.
        engine::Registrations registrations;
        registrations.addGestureRecognizer(tap);
        registrations.addObserver("ping", nullptr,
                                  [&](const platform::Notification&) { ++reached; });
        // Adds 100 so that a failed cancel stands out: the tap, the note and the other call make
        // 3, against 103.
        const auto cancelled = registrations.callAfter(0.1, [&] { reached += 100; });
        registrations.callAfter(0.1, [&] { ++reached; });
        registrations.cancel(cancelled);
        EXPECT_EQ(onView().size(), 1u);
        fireAll();
        EXPECT_EQ(reached, 3);
        // Still pending when the block ends; if it survived, the last count would be at least 4.
        registrations.callAfter(0.1, [&] { ++reached; });
    }
    EXPECT_TRUE(onView().empty());
    // The test's own pointer keeps the recogniser alive past its owner, so its link to the view
    // must have been cleared.
    EXPECT_EQ(tap->view(), nullptr);
    fireAll();
    EXPECT_EQ(reached, 3);
}

}  // namespace
