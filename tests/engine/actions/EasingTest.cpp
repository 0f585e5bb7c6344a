/*
 * Checks easing curves twice against one table: first as plain functions of progress, then as
 * wrappers around a move, where the node's position reveals the eased progress. The same expected
 * values serve both, so a wrapper that picks the wrong curve or parameter fails even if the
 * function is right. Further tests cover what a reversed easing becomes, and how curves that leave
 * the range 0 to 1 treat containers with callbacks inside.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/actions/Actions.h"
#include "engine/actions/Easing.h"
#include "tests/engine/actions/ActionFixture.h"

namespace {

using engine::ActionInterval;
using engine::MoveBy;
using Wrap = std::function<std::shared_ptr<ActionInterval>(std::shared_ptr<ActionInterval>)>;

// One row of the table. The function and the wrapper must use the same parameters, since both are
// held to the same five values.
struct Curve {
    const char* name;
    std::function<float(float)> fn;
    Wrap wrap;
    // At t = 0, 0.25, 0.5, 0.75, 1, worked out independently of the engine.
    float expected[5];
};

// Back curves dip below 0 or rise above 1 on the way, and so does elastic at its top, yet each row
// still ends at exactly 1. The rate rows are easy to check by hand: at 0.25 rate 2 gives 0.5 *
// 0.5^2 = 0.125, and at 0.75 the mirrored 1 - 0.125 = 0.875. The first elastic row passes no
// period to the wrapper, so it also pins the default.
const Curve kCurves[] = {
    {"sineIn",
     engine::easing::sineIn,
     [](auto a) { return engine::EaseSineIn::create(a); },
     {0, 0.076120f, 0.292893f, 0.617317f, 1}},
    {"sineOut",
     engine::easing::sineOut,
     [](auto a) { return engine::EaseSineOut::create(a); },
     {0, 0.382683f, 0.707107f, 0.923880f, 1}},
    {"sineInOut",
     engine::easing::sineInOut,
     [](auto a) { return engine::EaseSineInOut::create(a); },
     {0, 0.146447f, 0.5f, 0.853553f, 1}},
    {"backIn",
     engine::easing::backIn,
     [](auto a) { return engine::EaseBackIn::create(a); },
     {0, -0.064137f, -0.087698f, 0.182590f, 1}},
    {"backOut",
     engine::easing::backOut,
     [](auto a) { return engine::EaseBackOut::create(a); },
     {0, 0.817410f, 1.087697f, 1.064137f, 1}},
    {"elasticOut (default period 0.3)",
     [](float t) { return engine::easing::elasticOut(t, 0.3f); },
     [](auto a) { return engine::EaseElasticOut::create(a); },
     {0, 0.911612f, 1.015625f, 1.005524f, 1}},
    {"elasticOut period 0.5",
     [](float t) { return engine::easing::elasticOut(t, 0.5f); },
     [](auto a) { return engine::EaseElasticOut::create(a, 0.5f); },
     {0, 1.176777f, 0.968750f, 1.005524f, 1}},
    {"inOut rate 2",
     [](float t) { return engine::easing::inOut(t, 2); },
     [](auto a) { return engine::EaseInOut::create(a, 2); },
     {0, 0.125f, 0.5f, 0.875f, 1}},
    {"inOut rate 3",
     [](float t) { return engine::easing::inOut(t, 3); },
     [](auto a) { return engine::EaseInOut::create(a, 3); },
     {0, 0.0625f, 0.5f, 0.9375f, 1}},
};

TEST(EasingTest, CurvesMatchTheirClosedForms) {
    for (const Curve& c : kCurves) {
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(c.fn(i * 0.25f), c.expected[i], 1e-5) << c.name << " at " << i * 0.25f;
        }
    }
}

// Running actions needs nodes and a stepped clock, which the plain curve test above does without.
class EaseActionTest : public testsupport::ActionFixture {};

TEST_F(EaseActionTest, WrappersReshapeTheProgressOfTheirInnerActionOverTheSameTime) {
    for (const Curve& c : kCurves) {
        auto node = addNode();
        // With a duration of 2 s, each step of 0.5 s advances progress by 0.25, matching the
        // table's columns.
        auto eased = c.wrap(MoveBy::create(2, {100, 0}));
        EXPECT_FLOAT_EQ(eased->duration(), 2) << c.name;
        node->runAction(eased);
        step(0);
        for (int i = 0; i < 5; ++i) {
            // The first sample is taken right after the zero step, so only the four later ones
            // move time on.
            if (i > 0) step(0.5f);
            // Eased progress may be negative: backIn at 0.5 puts the node at 10 - 8.77 = 1.23,
            // behind its start.
            EXPECT_NEAR(node->position().x, 10 + 100 * c.expected[i], 1e-3)
                << c.name << " at " << i * 0.25f;
        }
        EXPECT_EQ(running(*node), 0u) << c.name;
    }
}

TEST_F(EaseActionTest, ReversesSwapInAndOutAndReverseTheInnerAction) {
    struct Case {
        const char* name;
        std::shared_ptr<engine::FiniteTimeAction> reversed;
        // The reversed action comes back as its base type, so each row brings a check by
        // dynamic_cast; lambdas without captures convert to this plain function pointer.
        bool (*isExpectedType)(const engine::FiniteTimeAction&);
    };
    // Each call builds a new move, so no two cases share an inner action.
    auto inner = [] { return MoveBy::create(1, {100, 0}); };
    const Case cases[] = {
        {"sineIn", engine::EaseSineIn::create(inner())->reverse(),
         [](const auto& a) { return dynamic_cast<const engine::EaseSineOut*>(&a) != nullptr; }},
        {"sineOut", engine::EaseSineOut::create(inner())->reverse(),
         [](const auto& a) { return dynamic_cast<const engine::EaseSineIn*>(&a) != nullptr; }},
        {"backIn", engine::EaseBackIn::create(inner())->reverse(),
         [](const auto& a) { return dynamic_cast<const engine::EaseBackOut*>(&a) != nullptr; }},
        {"backOut", engine::EaseBackOut::create(inner())->reverse(),
         [](const auto& a) { return dynamic_cast<const engine::EaseBackIn*>(&a) != nullptr; }},
        {"sineInOut", engine::EaseSineInOut::create(inner())->reverse(),
         [](const auto& a) { return dynamic_cast<const engine::EaseSineInOut*>(&a) != nullptr; }},
        {"inOut", engine::EaseInOut::create(inner(), 2)->reverse(),
         [](const auto& a) { return dynamic_cast<const engine::EaseInOut*>(&a) != nullptr; }},
    };
    for (const Case& c : cases) {
        // An action without a reverse yields null, and the next line dereferences the pointer.
        ASSERT_TRUE(c.reversed) << c.name;
        EXPECT_TRUE(c.isExpectedType(*c.reversed)) << c.name;
        auto node = addNode();
        node->runAction(c.reversed);
        step(0);
        step(1);
        // A reversed easing must also reverse what it wraps: 10 - 100 = -90, where a bare swap of
        // curves would end at 110.
        EXPECT_NEAR(node->position().x, -90, 1e-3) << c.name;
    }
}

TEST_F(EaseActionTest, OvershootingEasingsOnContainersEndExactlyAndRunCallbacksOnce) {
    auto node = addNode();
    int calls = 0;
    // Elastic progress goes past 1 and falls back under it, so the sequence is told to go beyond
    // its end and then return.
    node->runAction(engine::EaseElasticOut::create(engine::Sequence::create(
        MoveBy::create(1, {100, 0}), engine::CallFunc::create([&] { ++calls; }),
        MoveBy::create(1, {0, 100}))));
    auto other = addNode();
    // Here progress starts by dropping below 0, while the callback sits at the very start of the
    // spawn, where a repeat would show.
    other->runAction(engine::EaseBackIn::create(engine::Spawn::create(
        engine::CallFunc::create([&] { ++calls; }), MoveBy::create(1, {50, 0}))));
    step(0);
    // 32 steps of 0.0625 s make 2 s exactly, the length of the longer action; small steps let the
    // overshoot be sampled many times.
    step(0.0625f, 32);
    // One call from each node; both callbacks share the counter.
    EXPECT_EQ(calls, 2);
    EXPECT_NEAR(node->position().x, 110, 1e-3);
    EXPECT_NEAR(node->position().y, 120, 1e-3);
    EXPECT_NEAR(other->position().x, 60, 1e-3);
    EXPECT_EQ(running(*node), 0u);
    EXPECT_EQ(running(*other), 0u);
}

}  // namespace
