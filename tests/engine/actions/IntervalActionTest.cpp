/*
 * Runs single timed actions on nodes and compares the properties they change halfway through and
 * at the end. Most tests are tables of cases: each case gets a new node, a zero step that starts
 * the action, and then steps that land on the moments of interest. The rest of the tests fix the
 * rules around time and reversal: how zero and negative durations end, which way a turn goes, and
 * which actions can be undone. Nodes begin at (10, 20), which the expected positions include.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/actions/Actions.h"
#include "tests/engine/actions/ActionFixture.h"

namespace {

using engine::Node;
using engine::Vec2;

class IntervalActionTest : public testsupport::ActionFixture {};

TEST_F(IntervalActionTest, ActionsPassThroughTheirMiddleToTheirEndState) {
    using Read = std::vector<float> (*)(const Node&);
    // Readers turn a property of any type into a list of floats, so that one loop can check
    // positions, scales, angles and colours alike.
    const Read position = [](const Node& n) {
        return std::vector<float>{n.position().x, n.position().y};
    };
    const Read scale = [](const Node& n) { return std::vector<float>{n.scaleX(), n.scaleY()}; };
    const Read rotation = [](const Node& n) { return std::vector<float>{n.rotation()}; };
    const Read opacity = [](const Node& n) { return std::vector<float>{float(n.opacity())}; };
    const Read color = [](const Node& n) {
        return std::vector<float>{float(n.color().r), float(n.color().g), float(n.color().b)};
    };
    // Halfway values come from plain interpolation and, for bytes, rounding: FadeIn from 200 gives
    // (200 + 255) / 2 = 227.5, stored as 228. The Bezier middle weighs the three points by 3/8,
    // 3/8 and 1/8, so x moves 37.5 + 12.5 = 50 and y moves 37.5 + 37.5 = 75, from (10, 20) to (60,
    // 95).
    struct Case {
        const char* name;
        std::shared_ptr<engine::Action> action;
        Read read;
        std::vector<float> middle, end;
    };
    // Every node starts at (10, 20), scale 2, rotation 30, opacity 200, white.
    const Case cases[] = {
        {"MoveTo", engine::MoveTo::create(1, {110, 20}), position, {60, 20}, {110, 20}},
        {"MoveBy", engine::MoveBy::create(1, {100, -20}), position, {60, 10}, {110, 0}},
        {"ScaleTo", engine::ScaleTo::create(1, 4, 1), scale, {3, 1.5f}, {4, 1}},
        {"ScaleBy", engine::ScaleBy::create(1, 3), scale, {4, 4}, {6, 6}},
        {"RotateBy", engine::RotateBy::create(1, 90), rotation, {75}, {120}},
        {"FadeIn", engine::FadeIn::create(1), opacity, {228}, {255}},
        {"FadeOut", engine::FadeOut::create(1), opacity, {100}, {0}},
        {"FadeTo", engine::FadeTo::create(1, 100), opacity, {150}, {100}},
        {"TintTo", engine::TintTo::create(1, {55, 255, 0}), color, {155, 255, 128}, {55, 255, 0}},
        {"BezierBy",
         engine::BezierBy::create(1, {0, 100}, {100, 100}, {100, 0}),
         position,
         {60, 95},
         {110, 20}},
        {"BezierTo",
         engine::BezierTo::create(1, {10, 120}, {110, 120}, {110, 20}),
         position,
         {60, 95},
         {110, 20}},
        {"DelayTime", engine::DelayTime::create(1), position, {10, 20}, {10, 20}},
    };
    for (const Case& c : cases) {
        auto node = addNode();
        // Starting values other than the defaults separate relative actions from absolute ones:
        // ScaleBy 3 must end at 2 * 3 = 6, while ScaleTo ends at its own numbers.
        node->setScale(2);
        node->setRotation(30);
        node->setOpacity(200);
        node->runAction(c.action);
        step(0);
        step(0.5f);
        const auto middle = c.read(*node);
        step(0.5f);
        const auto end = c.read(*node);
        // Stops before the loop can index past the expected values.
        ASSERT_EQ(middle.size(), c.middle.size()) << c.name;
        for (std::size_t i = 0; i < middle.size(); ++i) {
            EXPECT_NEAR(middle[i], c.middle[i], 1e-3) << c.name << " middle " << i;
            EXPECT_NEAR(end[i], c.end[i], 1e-3) << c.name << " end " << i;
        }
        EXPECT_EQ(running(*node), 0u) << c.name << " is done and removed";
    }
}

TEST_F(IntervalActionTest, FirstStepCountsAsZeroAndZeroOrNegativeDurationsEndOnIt) {
    struct Case {
        float duration;
        float xAfterFirstStep;
        std::size_t runningAfterFirstStep;
    };
    // The first step passes 0.5 s, but it counts as zero: the 1 s move is still at 10. Zero and
    // negative durations have nothing to wait for, so they land on 110 and are removed in that
    // same step.
    const Case cases[] = {{1, 10, 1}, {0, 110, 0}, {-1, 110, 0}};
    for (const Case& c : cases) {
        auto move = engine::MoveBy::create(c.duration, {100, 0});
        // A negative duration is stored as zero.
        EXPECT_FLOAT_EQ(move->duration(), std::max(c.duration, 0.f));
        auto node = addNode();
        node->runAction(move);
        EXPECT_FLOAT_EQ(node->position().x, 10) << "nothing happens before the first step";
        step(0.5f);
        EXPECT_FLOAT_EQ(node->position().x, c.xAfterFirstStep) << c.duration;
        EXPECT_EQ(running(*node), c.runningAfterFirstStep) << c.duration;
    }
    EXPECT_FLOAT_EQ(engine::DelayTime::create(-2)->duration(), 0);
}

TEST_F(IntervalActionTest, RotateToTurnsTheShorterWayRound) {
    // Brings an angle into 0 to 360, since fmod keeps the sign: -90 stays -90, then becomes 270
    // after adding a full turn. The outer fmod takes 360 back to 0.
    const auto turns = [](float a) { return std::fmod(std::fmod(a, 360.f) + 360.f, 360.f); };
    struct Case {
        float from, to;
        float middle;  // modulo 360: shows which way it turned
    };
    // From 10 to 350 the plain difference is 340, so the short way is -20 and the middle is 0.
    // From 750 the turn starts at 30, giving 45 on the way to 60. A tie of exactly 180 goes in the
    // positive direction, through 90.
    const Case cases[] = {
        {0, 90, 45},   {10, 350, 0},  {350, 10, 0}, {-170, 170, 180},
        {750, 60, 45}, {0, -90, 315}, {0, 180, 90}, {200, 0, 280},
    };
    for (const Case& c : cases) {
        auto node = addNode();
        node->setRotation(c.from);
        node->runAction(engine::RotateTo::create(1, c.to));
        step(0);
        step(0.5f);
        EXPECT_NEAR(turns(node->rotation()), c.middle, 1e-3) << c.from << " to " << c.to;
        // Only the direction on screen is compared at the end, as the stored angle may differ from
        // the target by full turns.
        step(0.5f);
        EXPECT_NEAR(turns(node->rotation()), turns(c.to), 1e-3) << c.from << " to " << c.to;
    }
}

TEST_F(IntervalActionTest, ReversedActionsBringTheNodeBack) {
    struct Case {
        const char* name;
        std::shared_ptr<engine::FiniteTimeAction> action;
    };
    const Case cases[] = {
        {"MoveBy", engine::MoveBy::create(1, {30, -40})},
        {"RotateBy", engine::RotateBy::create(1, 75)},
        {"ScaleBy", engine::ScaleBy::create(1, 2, 4)},
        {"BezierBy", engine::BezierBy::create(1, {0, 50}, {40, 60}, {80, -10})},
        {"Sequence", engine::Sequence::create(engine::MoveBy::create(1, {5, 5}),
                                              engine::ScaleBy::create(1, 0.5f))},
        {"Spawn",
         engine::Spawn::create(engine::MoveBy::create(1, {5, 5}), engine::RotateBy::create(2, 30))},
        {"Repeat", engine::Repeat::create(engine::MoveBy::create(0.5f, {3, 0}), 3)},
    };
    for (const Case& c : cases) {
        auto back = c.action->reverse();
        // A null reverse would otherwise be used on the next line.
        ASSERT_TRUE(back) << c.name;
        EXPECT_FLOAT_EQ(back->duration(), c.action->duration()) << c.name;
        auto node = addNode();
        // A scale other than 1 shows that the scaling is really undone, not just set to 1.
        node->setScale(1.5f);
        // Forward and back run on one node, so the back part starts from wherever the forward part
        // ended.
        node->runAction(engine::Sequence::create(c.action, back));
        step(0);
        // 40 steps of 0.25 s make 10 s, well beyond the longest pair, the spawn with 2 + 2 = 4 s.
        step(0.25f, 40);
        EXPECT_EQ(running(*node), 0u) << c.name;
        EXPECT_NEAR(node->position().x, 10, 1e-3) << c.name;
        EXPECT_NEAR(node->position().y, 20, 1e-3) << c.name;
        EXPECT_NEAR(node->scaleX(), 1.5f, 1e-4) << c.name;
        EXPECT_NEAR(node->scaleY(), 1.5f, 1e-4) << c.name;
        EXPECT_NEAR(node->rotation(), 0, 1e-3) << c.name;
    }
}

TEST_F(IntervalActionTest, ScaleByReversesToTheReciprocalOnBothAxes) {
    auto node = addNode();
    // Only the reverse runs, from scale 1: the factors 2 and 4 turn into 1/2 and 1/4, each axis on
    // its own.
    node->runAction(engine::ScaleBy::create(1, 2, 4)->reverse());
    step(0);
    step(1);
    EXPECT_FLOAT_EQ(node->scaleX(), 0.5f);
    EXPECT_FLOAT_EQ(node->scaleY(), 0.25f);
}

TEST_F(IntervalActionTest, ActionsToAbsoluteValuesHaveNoReverse) {
    // An action to a fixed value would have to know what was there before it ran. A scale factor
    // of 0 has no reciprocal, and one member without a reverse leaves the whole sequence without
    // one.
    const std::shared_ptr<engine::FiniteTimeAction> cases[] = {
        engine::MoveTo::create(1, {}),
        engine::ScaleTo::create(1, 2),
        engine::RotateTo::create(1, 90),
        engine::TintTo::create(1, {}),
        engine::FadeTo::create(1, 3),
        engine::BezierTo::create(1, {}, {}, {}),
        engine::ScaleBy::create(1, 0),
        engine::EaseElasticOut::create(engine::MoveBy::create(1, {})),
        engine::Sequence::create(engine::MoveBy::create(1, {}), engine::MoveTo::create(1, {})),
    };
    for (const auto& a : cases) EXPECT_FALSE(a->reverse());
}

TEST_F(IntervalActionTest, FadeInAndOutReverseIntoEachOther) {
    auto node = addNode();
    node->setOpacity(0);
    // The second action is a reversed fade-in, so it must bring opacity from 255 down to 0 again
    // instead of staying opaque.
    node->runAction(
        engine::Sequence::create(engine::FadeIn::create(1), engine::FadeIn::create(1)->reverse()));
    step(0);
    step(1);
    EXPECT_EQ(node->opacity(), 255);
    step(1);
    EXPECT_EQ(node->opacity(), 0);
}

}  // namespace
