/*
 * Runs the headless host's script lines against five recognisers sharing one view and checks which
 * gestures come out. SetUp starts a scene, puts the view on the director's dispatcher and gives
 * each recogniser a target that logs begins and ends; play then parses a line, has the host carry
 * out its steps and returns the log. The recognisers live through all the lines of a test, so each
 * line must leave them ready for the next.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "engine/input/GestureView.h"
#include "engine/input/LongPressGestureRecognizer.h"
#include "engine/input/PanGestureRecognizer.h"
#include "engine/input/PinchGestureRecognizer.h"
#include "engine/input/RotationGestureRecognizer.h"
#include "engine/input/TapGestureRecognizer.h"
#include "engine/nodes/Scene.h"
#include "hosts/headless/Script.h"
#include "tests/engine/input/GestureBench.h"
#include "tests/support/GLTest.h"

namespace {

using engine::GestureRecognizer;
using engine::GestureState;

struct Together : engine::GestureRecognizerDelegate {
    bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override {
        return true;
    }
};

// The headless host's script steps, through the director's dispatcher and the virtual run
// loop, reach the recognisers as the gestures they stand for.
class ScriptedGesturesTest : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so this one has to
        // stop by itself.
        if (HasFatalFailure()) return;
        director().runWithScene(engine::Scene::create());
        view = std::make_unique<engine::GestureView>(director().touchDispatcher());
        longPress->setMinimumPressDuration(0.3);
        pinch->setDelegate(&together);
        rotation->setDelegate(&together);
        for (const auto& [name, g] :
             std::vector<std::pair<std::string, Recognizer>>{{"tap", tap},
                                                             {"pan", pan},
                                                             {"longpress", longPress},
                                                             {"pinch", pinch},
                                                             {"rotation", rotation}}) {
            // The name is copied into the callback, as the list it refers to is gone once the loop
            // ends.
            g->addTarget([this, name = name](GestureRecognizer& r) {
                // Changes stay out of the log, since their number would follow the number of moves
                // in a step.
                if (r.state() == GestureState::Began || r.state() == GestureState::Ended) {
                    events.push_back(name + ":" + testsupport::stateName(r.state()));
                }
                // All three readings are taken whichever recogniser reports, so after a line they
                // hold the values at its last change or end.
                if (r.state() == GestureState::Ended || r.state() == GestureState::Changed) {
                    lastScale = pinch->scale();
                    lastRotation = rotation->rotation();
                    lastTranslation = pan->translation();
                }
            });
            view->addGestureRecognizer(g);
        }
    }
    void TearDown() override {
        // The view was built on the director's dispatcher, so it goes before the base class takes
        // its own fixture down.
        view.reset();
        GLTest::TearDown();
    }

    std::vector<std::string> play(const std::string& line) {
        events.clear();
        std::string error;
        auto script = hosts::Script::parse(line, error);
        EXPECT_TRUE(script) << error;
        // EXPECT_TRUE does not stop the test, so a line that failed to parse must be kept from the
        // steps here.
        if (script) {
            for (const auto& step : script->steps) EXPECT_TRUE(host->play(step, temp.path()));
        }
        host->stepSeconds(1);  // let any timers run out
        return events;
    }

    using Recognizer = std::shared_ptr<GestureRecognizer>;
    std::shared_ptr<engine::TapGestureRecognizer> tap = engine::TapGestureRecognizer::create();
    std::shared_ptr<engine::PanGestureRecognizer> pan = engine::PanGestureRecognizer::create();
    std::shared_ptr<engine::LongPressGestureRecognizer> longPress =
        engine::LongPressGestureRecognizer::create();
    std::shared_ptr<engine::PinchGestureRecognizer> pinch =
        engine::PinchGestureRecognizer::create();
    std::shared_ptr<engine::RotationGestureRecognizer> rotation =
        engine::RotationGestureRecognizer::create();
    Together together;
    std::unique_ptr<engine::GestureView> view;
    std::vector<std::string> events;
    float lastScale = 0, lastRotation = 0;
    engine::Vec2 lastTranslation;
};

TEST_F(ScriptedGesturesTest, EachStepIsTheGestureItNames) {
    using Events = std::vector<std::string>;
    EXPECT_EQ(play("tap 100 100"), (Events{"tap:ended"}));
    EXPECT_EQ(play("longpress 100 100 0.3"), (Events{"longpress:began", "longpress:ended"}));
    EXPECT_EQ(play("longpress 100 100 0.2"), (Events{"tap:ended"}))
        << "shorter than the minimum: no long press, but still a tap";
    EXPECT_EQ(play("drag 100 100 160 130 0.5"), (Events{"pan:began", "pan:ended"}));
    // From (100, 100) to (160, 130) is (60, 30), counted from where the finger came down and not
    // from where the pan began.
    EXPECT_EQ(lastTranslation, engine::Vec2(60, 30));

    EXPECT_EQ(play("pinch 160 240 2 0.25"), (Events{"pinch:began", "pinch:ended"}));
    EXPECT_NEAR(lastScale, 2, 1e-3);
    EXPECT_EQ(play("rotate 160 240 90 0.25"), (Events{"rotation:began", "rotation:ended"}));
    EXPECT_NEAR(lastRotation, std::numbers::pi / 2, 1e-3) << "clockwise on screen is positive";
}

}  // namespace
