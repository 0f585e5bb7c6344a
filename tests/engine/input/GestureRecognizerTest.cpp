/*
 * Checks the tap, long press, pan, pinch and rotation recognisers by playing touch scripts and
 * comparing what comes out. The first tests are tables, and runCases plays each case on a bench of
 * its own. The later ones build recognisers by hand, because they read or write translation,
 * velocity, scale, rotation and location, mostly inside a callback. Step times are absolute, so a
 * second script on one bench must not start before the time its clock has reached.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/input/LongPressGestureRecognizer.h"
#include "engine/input/PanGestureRecognizer.h"
#include "engine/input/PinchGestureRecognizer.h"
#include "engine/input/RotationGestureRecognizer.h"
#include "engine/input/TapGestureRecognizer.h"
#include "tests/engine/input/GestureBench.h"

namespace {

using testsupport::GestureBench;
using testsupport::TouchStep;
using Events = std::vector<std::string>;

// Expected entries read name:state:touches, and an empty list means that the recogniser must stay
// silent. A factory instead of a finished recogniser gives each run a new one.
struct Case {
    const char* what;
    std::function<std::shared_ptr<engine::GestureRecognizer>()> make;
    std::vector<TouchStep> steps;
    Events expected;
};

std::function<std::shared_ptr<engine::GestureRecognizer>()> tap(int taps = 1, int touches = 1) {
    return [=] {
        auto r = engine::TapGestureRecognizer::create();
        r->setNumberOfTapsRequired(taps);
        r->setNumberOfTouchesRequired(touches);
        return r;
    };
}

std::function<std::shared_ptr<engine::GestureRecognizer>()> longPress(double seconds,
                                                                      int touches = 1) {
    return [=] {
        auto r = engine::LongPressGestureRecognizer::create();
        r->setMinimumPressDuration(seconds);
        r->setNumberOfTouchesRequired(touches);
        return r;
    };
}

std::function<std::shared_ptr<engine::GestureRecognizer>()> pan(std::size_t min = 1,
                                                                std::size_t max = 10) {
    return [=] {
        auto r = engine::PanGestureRecognizer::create();
        r->setMinimumNumberOfTouches(min);
        r->setMaximumNumberOfTouches(max);
        return r;
    };
}

template <class T>
std::function<std::shared_ptr<engine::GestureRecognizer>()> make() {
    return [] { return T::create(); };
}

// A fresh bench per case starts the clock and the log anew, so times in the tables begin at 0. The
// default second of settling after the last step gives a late timer the chance to add an unwanted
// event, which the exact comparison then catches.
void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GestureBench bench;
        bench.watch("g", c.make());
        bench.play(c.steps);
        EXPECT_EQ(bench.events, c.expected);
    }
}

// The cases put the movement limit between 8 and 11 points, and the longest pause between two taps
// between 0.2 seconds (lift at 0.1, down at 0.3) and 0.5. A tap reports the fingers it was made
// with, so two fingers give ended:2 though both are up by then. After a double tap the count
// starts over, so a third quick tap is only the first of a new pair.
TEST(GestureRecognizerTest, Taps) {
    runCases({
        {"a quick touch in place",
         tap(),
         {{0, 'd', 1, 50, 50}, {0.1, 'u', 1, 50, 50}},
         {"g:ended:1"}},
        {"a wobble within the threshold still taps",
         tap(),
         {{0, 'd', 1, 50, 50}, {0.05, 'm', 1, 58, 50}, {0.1, 'u', 1, 56, 50}},
         {"g:ended:1"}},
        {"moved too far",
         tap(),
         {{0, 'd', 1, 50, 50}, {0.05, 'm', 1, 61, 50}, {0.1, 'u', 1, 50, 50}},
         {}},
        {"lifted too far from where it came down",
         tap(),
         {{0, 'd', 1, 50, 50}, {0.1, 'u', 1, 50, 61}},
         {}},
        {"a cancelled touch", tap(), {{0, 'd', 1, 50, 50}, {0.1, 'c', 1}}, {}},
        {"two fingers on a one-finger tap",
         tap(),
         {{0, 'd', 1, 50, 50},
          {0.02, 'd', 2, 90, 50},
          {0.1, 'u', 1, 50, 50},
          {0.1, 'u', 2, 90, 50}},
         {}},
        {"a two-finger tap",
         tap(1, 2),
         {{0, 'd', 1, 50, 50},
          {0.02, 'd', 2, 90, 50},
          {0.1, 'u', 1, 50, 50},
          {0.12, 'u', 2, 90, 50}},
         {"g:ended:2"}},
        {"one finger on a two-finger tap",
         tap(1, 2),
         {{0, 'd', 1, 50, 50}, {0.1, 'u', 1, 50, 50}},
         {}},
        {"a double tap in time",
         tap(2),
         {{0, 'd', 1, 50, 50}, {0.1, 'u', 1, 50, 50}, {0.3, 'd', 1, 52, 50}, {0.4, 'u', 1, 52, 50}},
         {"g:ended:1"}},
        {"a double tap too slow: neither tap counts twice",
         tap(2),
         {{0, 'd', 1, 50, 50}, {0.1, 'u', 1, 50, 50}, {0.6, 'd', 1, 50, 50}, {0.7, 'u', 1, 50, 50}},
         {}},
        {"three quick taps on a double tap recognise once",
         tap(2),
         {{0, 'd', 1, 50, 50},
          {0.1, 'u', 1, 50, 50},
          {0.2, 'd', 1, 50, 50},
          {0.3, 'u', 1, 50, 50},
          {0.4, 'd', 1, 50, 50},
          {0.5, 'u', 1, 50, 50}},
         {"g:ended:1"}},
    });
}

// The begin comes from a timer and not from a touch: with 0.3 required and a lift at 0.4, moving
// the clock to the lift runs the timer first. A second finger down at 0.2 makes it due at 0.5, so
// lifting at 0.4 is too early. Once begun, movement no longer fails the press. The first of two
// fingers to lift ends it with 0 touches, and the second lift adds nothing.
TEST(GestureRecognizerTest, LongPresses) {
    runCases({
        {"held past the minimum",
         longPress(0.3),
         {{0, 'd', 1, 50, 50}, {0.4, 'u', 1, 50, 50}},
         {"g:began:1", "g:ended:0"}},
        {"shorter than the minimum is no long press",
         longPress(0.3),
         {{0, 'd', 1, 50, 50}, {0.25, 'u', 1, 50, 50}},
         {}},
        {"moved past the allowable movement before the time",
         longPress(0.3),
         {{0, 'd', 1, 50, 50}, {0.1, 'm', 1, 50, 61}, {0.4, 'u', 1, 50, 61}},
         {}},
        {"a wobble within it",
         longPress(0.3),
         {{0, 'd', 1, 50, 50}, {0.1, 'm', 1, 50, 58}, {0.4, 'u', 1, 50, 58}},
         {"g:began:1", "g:ended:0"}},
        {"moves after it began are changes",
         longPress(0.3),
         {{0, 'd', 1, 50, 50},
          {0.35, 'm', 1, 80, 50},
          {0.4, 'm', 1, 120, 90},
          {0.5, 'u', 1, 120, 90}},
         {"g:began:1", "g:changed:1", "g:changed:1", "g:ended:0"}},
        {"two fingers required, both held",
         longPress(0.3, 2),
         {{0, 'd', 1, 50, 50},
          {0.05, 'd', 2, 90, 50},
          {0.5, 'u', 1, 50, 50},
          {0.6, 'u', 2, 90, 50}},
         {"g:began:2", "g:ended:0"}},
        {"the time counts from the second finger",
         longPress(0.3, 2),
         {{0, 'd', 1, 50, 50}, {0.2, 'd', 2, 90, 50}, {0.4, 'u', 1, 50, 50}, {0.4, 'u', 2, 90, 50}},
         {}},
        {"a cancelled touch after it began",
         longPress(0.3),
         {{0, 'd', 1, 50, 50}, {0.4, 'c', 1}},
         {"g:began:1", "g:cancelled:0"}},
    });
}

// A diagonal of 7 right and 7 down, about 9.9 points long, stays silent, while 11 to the right
// begins. Several fingers pan by their centroid: in the last case the first finger's 30 points
// move it by 15, enough to begin, and the second finger's move is the change. After the end the
// finger left down cannot start the pan again, even by moving 30 points.
TEST(GestureRecognizerTest, Pans) {
    runCases({
        {"past the threshold, then lifted",
         pan(),
         {{0, 'd', 1, 100, 100},
          {0.02, 'm', 1, 105, 100},
          {0.04, 'm', 1, 111, 100},
          {0.06, 'm', 1, 120, 100},
          {0.08, 'u', 1, 120, 100}},
         {"g:began:1", "g:changed:1", "g:ended:0"}},
        {"within the threshold",
         pan(),
         {{0, 'd', 1, 100, 100}, {0.02, 'm', 1, 107, 107}, {0.08, 'u', 1, 107, 107}},
         {}},
        {"a finger lifted far from its last move begins and ends at once",
         pan(),
         {{0, 'd', 1, 100, 100}, {0.05, 'u', 1, 130, 100}},
         {"g:began:1", "g:ended:0"}},
        {"cancelled: reported with no touches",
         pan(),
         {{0, 'd', 1, 100, 100}, {0.02, 'm', 1, 100, 120}, {0.04, 'c', 1}},
         {"g:began:1", "g:cancelled:0"}},
        {"two fingers on a one-finger pan",
         pan(1, 1),
         {{0, 'd', 1, 100, 100},
          {0.01, 'd', 2, 150, 100},
          {0.05, 'm', 1, 100, 130},
          {0.05, 'm', 2, 150, 130},
          {0.1, 'u', 1, 100, 130},
          {0.1, 'u', 2, 150, 130}},
         {}},
        {"one finger on a two-finger pan",
         pan(2),
         {{0, 'd', 1, 100, 100}, {0.05, 'm', 1, 100, 150}, {0.1, 'u', 1, 100, 150}},
         {}},
        {"a two-finger pan ends when fewer than two are left",
         pan(2),
         {{0, 'd', 1, 100, 100},
          {0.01, 'd', 2, 150, 100},
          {0.05, 'm', 1, 100, 130},
          {0.05, 'm', 2, 150, 130},
          {0.1, 'u', 1, 100, 130},
          {0.2, 'm', 2, 150, 160},
          {0.3, 'u', 2, 150, 160}},
         {"g:began:2", "g:changed:2", "g:ended:0"}},
    });
}

// Both gestures need two fingers to begin but only one to go on: the first lift is itself a change
// with one touch. A cancelled finger instead stops the gesture at once, though the other is still
// down. Fingers moving together are stepped one after the other and so are briefly askew, but 5
// points across 100 stretch the distance by only about 0.12, far from the 15 at which the first
// pinch begins.
TEST(GestureRecognizerTest, PinchesAndRotations) {
    runCases({
        {"a pinch goes on with one finger after the other lifts",
         make<engine::PinchGestureRecognizer>(),
         {{0, 'd', 1, 100, 200},
          {0, 'd', 2, 200, 200},
          {0.05, 'm', 2, 205, 200},  // 5 points apart: not yet
          {0.1, 'm', 2, 215, 200},
          {0.15, 'm', 2, 230, 200},
          {0.2, 'u', 1, 100, 200},
          {0.25, 'm', 2, 240, 210},
          {0.3, 'u', 2, 240, 210}},
         {"g:began:2", "g:changed:2", "g:changed:1", "g:changed:1", "g:ended:0"}},
        {"fingers moving together do not pinch",
         make<engine::PinchGestureRecognizer>(),
         {{0, 'd', 1, 100, 200},
          {0, 'd', 2, 200, 200},
          {0.05, 'm', 1, 100, 205},
          {0.05, 'm', 2, 200, 205},
          {0.1, 'm', 1, 100, 210},
          {0.1, 'm', 2, 200, 210},
          {0.15, 'm', 1, 100, 215},
          {0.15, 'm', 2, 200, 215},
          {0.2, 'u', 1, 100, 215},
          {0.2, 'u', 2, 200, 215}},
         {}},
        {"one finger never pinches",
         make<engine::PinchGestureRecognizer>(),
         {{0, 'd', 1, 100, 200}, {0.1, 'm', 1, 160, 260}, {0.2, 'u', 1, 160, 260}},
         {}},
        {"a rotation, held with one finger",
         make<engine::RotationGestureRecognizer>(),
         {{0, 'd', 1, 100, 200},
          {0, 'd', 2, 200, 200},
          {0.05, 'm', 2, 200, 215},  // about 7.5 points along the turn: not yet
          {0.1, 'm', 2, 200, 230},
          {0.2, 'u', 1, 100, 200},
          {0.3, 'u', 2, 200, 230}},
         {"g:began:2", "g:changed:1", "g:ended:0"}},
        {"a rotation cancelled",
         make<engine::RotationGestureRecognizer>(),
         {{0, 'd', 1, 100, 200}, {0, 'd', 2, 200, 200}, {0.1, 'm', 2, 200, 240}, {0.2, 'c', 1}},
         {"g:began:2", "g:cancelled:0"}},
    });
}

TEST(GestureRecognizerTest, RecognisersStartAfreshOnceAllFingersAreUp) {
    GestureBench bench;
    auto p = engine::PanGestureRecognizer::create();
    bench.watch("pan", p);
    const std::vector<TouchStep> drag = {
        {0, 'd', 1, 100, 100}, {0.05, 'm', 1, 100, 130}, {0.1, 'u', 1, 100, 130}};
    bench.play(drag);
    // With the finger up the recogniser is already back at Possible and its translation cleared,
    // so a result has to be read inside a callback, as the tests below do.
    EXPECT_EQ(p->state(), engine::GestureState::Possible);
    EXPECT_EQ(p->translation(), engine::Vec2(0, 0));
    bench.events.clear();
    std::vector<TouchStep> again = drag;
    // The clock now stands at 1.1, the lift at 0.1 plus the default second of settling. The steps
    // move to 1.1, 1.15 and 1.2; left as they were, they would ask the loop to go backwards.
    for (auto& s : again) s.at += bench.loop.now();
    bench.play(again);
    EXPECT_EQ(bench.events, (Events{"pan:began:1", "pan:ended:0"}));
}

TEST(GestureRecognizerTest, PanTranslationAndVelocity) {
    GestureBench bench;
    auto p = engine::PanGestureRecognizer::create();
    std::vector<engine::Vec2> translations;
    engine::Vec2 endVelocity, endLocation;
    p->addTarget([&](engine::GestureRecognizer&) {
        translations.push_back(p->translation());
        if (p->state() == engine::GestureState::Ended) {
            endVelocity = p->velocity();
            endLocation = p->location();
        }
    });
    bench.view.addGestureRecognizer(p);
    // 2 points right and 1 down each frame at 60 frames a second: 120 and 60 points/s.
    std::vector<TouchStep> steps = {{0, 'd', 1, 100, 100}};
    // Frame 4 is about 8.9 points from the start and frame 5, at (10, 5), about 11.2, so the pan
    // begins on frame 5. Frame 30 reaches (160, 130), where the finger lifts one frame later.
    for (int i = 1; i <= 30; ++i) steps.push_back({i / 60.0, 'm', 1, 100.f + 2 * i, 100.f + i});
    steps.push_back({31 / 60.0, 'u', 1, 160, 130});
    bench.play(steps, 0);
    ASSERT_FALSE(translations.empty());
    EXPECT_EQ(translations.front(), engine::Vec2(10, 5)) << "from where the finger came down";
    EXPECT_EQ(translations.back(), engine::Vec2(60, 30));
    EXPECT_EQ(endLocation, engine::Vec2(160, 130));
    // The last frame had no movement, so the tenth of a second before the lift is 5/6 moving.
    EXPECT_NEAR(endVelocity.x, 100, 3);
    EXPECT_NEAR(endVelocity.y, 50, 1.5);
}

TEST(GestureRecognizerTest, PanTranslationIsRebasedAndDoesNotJumpWhenFingersChange) {
    GestureBench bench;
    auto p = engine::PanGestureRecognizer::create();
    std::vector<engine::Vec2> seen;
    p->addTarget([&](engine::GestureRecognizer&) {
        // The reading comes before the reset, or the first entry would be (0, 0) instead of (0,
        // 20).
        seen.push_back(p->translation());
        if (p->state() == engine::GestureState::Began) p->setTranslation({0, 0});
    });
    bench.view.addGestureRecognizer(p);
    bench.play({{0, 'd', 1, 100, 100},
                {0.1, 'm', 1, 100, 120},  // began at (0, 20), then set back to zero
                {0.2, 'd', 2, 300, 300},  // the centroid jumps; the translation must not
                {0.3, 'm', 1, 100, 125},
                {0.4, 'u', 2, 300, 300},
                {0.5, 'm', 1, 100, 135},
                {0.6, 'u', 1, 100, 135}},
               0);
    // After the reset finger 1 moves 5 points with two fingers down, which moves the centroid by
    // 2.5; with finger 2 gone its next 10 points count in full, giving 12.5. The second finger's
    // arrival and departure add no entries, and the end repeats the last value.
    EXPECT_EQ(seen, (std::vector<engine::Vec2>{{0, 20}, {0, 2.5f}, {0, 12.5f}, {0, 12.5f}}));
}

TEST(GestureRecognizerTest, WrittenScaleAndRotationRebaseLaterReadings) {
    GestureBench bench;
    auto pinch = engine::PinchGestureRecognizer::create();
    auto rotation = engine::RotationGestureRecognizer::create();
    std::vector<float> scales, rotations;
    pinch->addTarget([&](engine::GestureRecognizer&) {
        scales.push_back(pinch->scale());
        pinch->setScale(1);  // the game applies each step and starts over
    });
    rotation->addTarget([&](engine::GestureRecognizer&) {
        rotations.push_back(rotation->rotation());
        rotation->setRotation(0);
    });
    struct Together : engine::GestureRecognizerDelegate {
        bool shouldRecognizeSimultaneously(engine::GestureRecognizer&,
                                           engine::GestureRecognizer&) override {
            return true;
        }
    } together;
    // The turn below also brings the fingers from 100 to about 70.7 points apart, so one movement
    // can be both gestures. The delegate says yes to whatever pair it is asked about, so that
    // neither need shut the other out.
    pinch->setDelegate(&together);
    bench.view.addGestureRecognizer(pinch);
    bench.view.addGestureRecognizer(rotation);
    // Spread from 100 to 120, then 150 apart: steps of 1.2 and 1.25.
    bench.play({{0, 'd', 1, 100, 100},
                {0, 'd', 2, 200, 100},
                {0.1, 'm', 2, 220, 100},
                {0.2, 'm', 2, 250, 100},
                {0.3, 'u', 1, 100, 100},
                {0.3, 'u', 2, 250, 100}},
               0);
    // At least two and not exactly two, because the lifts add readings of their own. Without the
    // write back to 1 the second reading would be 150 / 100 = 1.5.
    ASSERT_GE(scales.size(), 2u);
    EXPECT_NEAR(scales[0], 1.2f, 1e-5);
    EXPECT_NEAR(scales[1], 1.25f, 1e-5);
    EXPECT_TRUE(rotations.empty()) << "a straight spread turns nothing";

    // A quarter turn clockwise on screen in two steps about (150, 100).
    scales.clear();
    const double t = bench.loop.now();
    bench.play({{t, 'd', 1, 100, 100},
                {t, 'd', 2, 200, 100},
                {t + 0.1, 'm', 2, 150 + 50 * std::cos(0.5f), 100 + 50 * std::sin(0.5f)},
                {t + 0.2, 'm', 2, 150, 150},
                {t + 0.3, 'u', 1, 100, 100},
                {t + 0.3, 'u', 2, 150, 150}},
               0);
    ASSERT_GE(rotations.size(), 2u);
    // Finger 1 stays put, so the pair turns by half the angle finger 2 turns about the centre.
    EXPECT_NEAR(rotations[0], std::atan2(50 * std::sin(0.5f), 50 + 50 * std::cos(0.5f)), 1e-5);
    // The callback sets the rotation back to 0 each time, so the readings are steps and their sum
    // is the whole turn. Finger 2 ends at 45 degrees as seen from finger 1, half of its own
    // quarter turn: 0.25 radians in the first step and about 0.535 in the second.
    EXPECT_NEAR(rotations[0] + rotations[1], std::atan2(50.f, 50.f), 1e-5);
}

TEST(GestureRecognizerTest, LocationsAreViewPointsOfTheFingersInOrder) {
    GestureBench bench;
    auto pinch = engine::PinchGestureRecognizer::create();
    std::vector<engine::Vec2> at;
    pinch->addTarget([&](engine::GestureRecognizer& g) {
        if (g.state() != engine::GestureState::Began) return;
        at = {g.location(), g.locationOfTouch(0), g.locationOfTouch(1), g.locationOfTouch(5)};
    });
    bench.view.addGestureRecognizer(pinch);
    // Finger 4 comes down before finger 2, which shows that touches are indexed in the order they
    // came down and not by id: index 0 is (10, 20). The centroid of (10, 20) and (130, 40) is (70,
    // 30).
    bench.play({{0, 'd', 4, 10, 20}, {0, 'd', 2, 110, 20}, {0.1, 'm', 2, 130, 40}}, 0);
    EXPECT_EQ(at, (std::vector<engine::Vec2>{{70, 30}, {10, 20}, {130, 40}, {70, 30}}))
        << "a touch index out of range answers the centroid";
}

TEST(GestureRecognizerTest, ALongPressThatFailsLeavesNoTimerBehind) {
    GestureBench bench;
    auto lp = engine::LongPressGestureRecognizer::create();
    bench.watch("lp", lp);
    bench.play({{0, 'd', 1, 50, 50}, {0.1, 'm', 1, 80, 50}}, 0);
    EXPECT_EQ(lp->state(), engine::GestureState::Failed);
    // Asked at 0.1 with no settling time, because a timer left behind could run out during a
    // longer wait and no longer be counted.
    EXPECT_EQ(bench.loop.pendingCount(), 0u);
    // The recogniser stays failed while the finger is down and becomes ready again with the lift.
    bench.play({{0.2, 'u', 1, 80, 50}}, 0);
    EXPECT_EQ(lp->state(), engine::GestureState::Possible);
}

}  // namespace
