/*
 * Checks which gesture recogniser wins when several watch the same fingers. Each test attaches
 * recognisers to a GestureBench, plays timed touch steps through it and compares one shared event
 * log, whose entries read name, state and number of touches, as in "pan:began:1". Delegates decide
 * whether a gesture may begin or run beside another, and requireToFail() makes one wait for
 * another. Step times belong to the bench's running clock, so a second sequence in the same test
 * has to carry later times than the first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/input/LongPressGestureRecognizer.h"
#include "engine/input/PanGestureRecognizer.h"
#include "engine/input/PinchGestureRecognizer.h"
#include "engine/input/RotationGestureRecognizer.h"
#include "engine/input/TapGestureRecognizer.h"
#include "tests/engine/input/GestureBench.h"

namespace {

using engine::GestureRecognizer;
using testsupport::GestureBench;
using testsupport::TouchStep;
using Events = std::vector<std::string>;

// A delegate whose answers the test sets; it counts the "should begin" questions.
struct Answers : engine::GestureRecognizerDelegate {
    bool begin = true;
    bool together = false;
    int asked = 0;
    std::size_t touchesWhenAsked = 0;
    engine::Vec2 locationWhenAsked;
    // Notes the recogniser's touches and location at the moment of the question, since they may
    // differ once the sequence has played out.
    bool shouldBegin(GestureRecognizer& g) override {
        ++asked;
        touchesWhenAsked = g.numberOfTouches();
        locationWhenAsked = g.location();
        return begin;
    }
    bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override {
        return together;
    }
};

// A menu item's stand-in: claims every touch and logs into the bench.
struct Menu : engine::TargetedTouchHandler {
    // Keeps a reference to the bench's own log, so menu calls and gesture callbacks end up in one
    // list and their order can be compared. The log has to outlive the menu.
    explicit Menu(Events& log) : log(log) {}
    // Returning true claims the touch; the later calls for it then come here.
    bool touchBegan(const engine::Touch&) override {
        log.push_back("menu:began");
        return true;
    }
    void touchMoved(const engine::Touch&) override { log.push_back("menu:moved"); }
    void touchEnded(const engine::Touch&) override { log.push_back("menu:ended"); }
    void touchCancelled(const engine::Touch&) override { log.push_back("menu:cancelled"); }
    Events& log;
};

// The first move, 15 points, is enough to begin a pan; the second gives a change and the lift an
// end. A full pan therefore logs three events, the last with 0 touches because the finger has
// gone.
const std::vector<TouchStep> kDrag = {{0, 'd', 1, 100, 100},
                                      {0.05, 'm', 1, 100, 115},
                                      {0.1, 'm', 1, 100, 130},
                                      {0.15, 'u', 1, 100, 130}};

TEST(GestureArbitrationTest, ADependentPanStartsOnlyOnceTheFirstHasFailed) {
    struct Case {
        bool firstBegins;
        bool dependentAttachedFirst;
        Events expected;
    };
    // Began and changed are both expected from the dependent pan although the drag has just two
    // moves, so it must start on the very move on which the first is refused and not one move
    // later.
    const Events firstWins = {"first:began:1", "first:changed:1", "first:ended:0"};
    const Events dependentWins = {"second:began:1", "second:changed:1", "second:ended:0"};
    for (const Case& c : std::vector<Case>{{false, false, dependentWins},
                                           {false, true, dependentWins},
                                           {true, false, firstWins},
                                           {true, true, firstWins}}) {
        SCOPED_TRACE(testing::Message()
                     << "first begins " << c.firstBegins << ", dependent attached first "
                     << c.dependentAttachedFirst);
        GestureBench bench;
        Answers router;
        router.begin = c.firstBegins;
        auto first = engine::PanGestureRecognizer::create();
        auto second = engine::PanGestureRecognizer::create();
        first->setDelegate(&router);
        second->requireToFail(first);
        // The outcome must not depend on which of the two was attached first, so both orders are
        // played.
        if (c.dependentAttachedFirst) bench.watch("second", second);
        bench.watch("first", first);
        if (!c.dependentAttachedFirst) bench.watch("second", second);
        bench.play(kDrag);
        EXPECT_EQ(bench.events, c.expected);
        // A refusal is final for the touch: the second move does not ask again.
        EXPECT_EQ(router.asked, 1);
    }
}

TEST(GestureArbitrationTest, ASingleTapWaitsForTheDoubleTapToFail) {
    GestureBench bench;
    auto single = engine::TapGestureRecognizer::create();
    auto twice = engine::TapGestureRecognizer::create();
    twice->setNumberOfTapsRequired(2);
    single->requireToFail(twice);
    bench.watch("single", single);
    bench.watch("double", twice);

    // After the lift the single tap may not fire yet, because a second touch could still make it a
    // double. A further 0.1 s of loop time lets the double tap fail, and the single one fires with
    // no new touch.
    bench.play({{0, 'd', 1, 50, 50}, {0.1, 'u', 1, 50, 50}}, 0.3);
    EXPECT_TRUE(bench.events.empty()) << "still waiting for a second tap";
    bench.loop.advance(0.1);
    EXPECT_EQ(bench.events, (Events{"single:ended:1"}));

    bench.events.clear();
    // The two taps are 0.1 s apart, close enough for a double. The single tap then stays silent
    // for both of them.
    bench.play(
        {{1, 'd', 1, 50, 50}, {1.1, 'u', 1, 50, 50}, {1.2, 'd', 1, 50, 50}, {1.3, 'u', 1, 50, 50}});
    EXPECT_EQ(bench.events, (Events{"double:ended:1"}));
}

TEST(GestureArbitrationTest, TheFirstToRecogniseWins) {
    // Attached as the game's scenes do: tap, pan, long press; only the pan and the long press
    // may run together, and only when `together` says so.
    struct Case {
        const char* what;
        bool together;
        std::vector<TouchStep> steps;
        Events expected;
    };
    // By 0.5 s the long press, set to 0.3 s, has begun. The 6-point move changes it but is too
    // short for a pan; at 15 points the pan may begin, if it is allowed to run beside the long
    // press. When both react to one step the pan is logged first, as it was attached first.
    const std::vector<TouchStep> holdThenDrag = {{0, 'd', 1, 100, 100},
                                                 {0.5, 'm', 1, 100, 106},
                                                 {0.55, 'm', 1, 100, 115},
                                                 {0.6, 'u', 1, 100, 115}};
    const std::vector<Case> cases = {
        {"a quick touch taps",
         true,
         {{0, 'd', 1, 100, 100}, {0.1, 'u', 1, 100, 100}},
         {"tap:ended:1"}},
        {"held, it is a long press and no tap",
         true,
         {{0, 'd', 1, 100, 100}, {0.5, 'u', 1, 100, 100}},
         {"lp:began:1", "lp:ended:0"}},
        {"dragged at once, a pan", true, kDrag, {"pan:began:1", "pan:changed:1", "pan:ended:0"}},
        {"held then dragged, both when they may run together",
         true,
         holdThenDrag,
         {"lp:began:1", "lp:changed:1", "pan:began:1", "lp:changed:1", "pan:ended:0",
          "lp:ended:0"}},
        {"held then dragged, the long press alone otherwise",
         false,
         holdThenDrag,
         {"lp:began:1", "lp:changed:1", "lp:changed:1", "lp:ended:0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GestureBench bench;
        struct PanWithLongPress : engine::GestureRecognizerDelegate {
            bool allowed = false;
            GestureRecognizer* pan = nullptr;
            GestureRecognizer* lp = nullptr;
            bool shouldRecognizeSimultaneously(GestureRecognizer& a,
                                               GestureRecognizer& b) override {
                // The two recognisers may be passed in either order, so both are accepted. Any
                // pair with the tap in it is refused.
                return allowed && ((&a == pan && &b == lp) || (&a == lp && &b == pan));
            }
        } router;
        router.allowed = c.together;
        auto tap = engine::TapGestureRecognizer::create();
        auto pan = engine::PanGestureRecognizer::create();
        auto lp = engine::LongPressGestureRecognizer::create();
        lp->setMinimumPressDuration(0.3);
        router.pan = pan.get();
        router.lp = lp.get();
        // The casts give the braced list a single element type, without which the loop could not
        // deduce one from three different pointer types.
        for (GestureRecognizer* g : {(GestureRecognizer*)tap.get(), (GestureRecognizer*)pan.get(),
                                     (GestureRecognizer*)lp.get()}) {
            g->setDelegate(&router);
        }
        bench.watch("tap", tap);
        bench.watch("pan", pan);
        bench.watch("lp", lp);
        bench.play(c.steps);
        EXPECT_EQ(bench.events, c.expected);
    }
}

TEST(GestureArbitrationTest, PinchAndRotationTogetherOrApart) {
    // The second finger spreads first, then turns.
    const std::vector<TouchStep> steps = {{0, 'd', 1, 100, 200},   {0, 'd', 2, 200, 200},
                                          {0.1, 'm', 2, 215, 200}, {0.2, 'm', 2, 215, 230},
                                          {0.3, 'u', 2, 215, 230}, {0.4, 'u', 1, 100, 200}};
    struct Case {
        bool together;
        Events expected;
    };
    for (const Case& c : std::vector<Case>{
             {true,
              {"pinch:began:2", "pinch:changed:2", "rotation:began:2", "pinch:changed:1",
               "rotation:changed:1", "pinch:ended:0", "rotation:ended:0"}},
             {false, {"pinch:began:2", "pinch:changed:2", "pinch:changed:1", "pinch:ended:0"}}}) {
        SCOPED_TRACE(c.together ? "together" : "apart");
        GestureBench bench;
        Answers answers;
        answers.together = c.together;
        auto pinch = engine::PinchGestureRecognizer::create();
        auto rotation = engine::RotationGestureRecognizer::create();
        // The rotation alone has a delegate, and its consent is enough for the pair to run
        // together.
        rotation->setDelegate(&answers);
        bench.watch("pinch", pinch);
        bench.watch("rotation", rotation);
        bench.play(steps);
        EXPECT_EQ(bench.events, c.expected);
        // When apart, the running pinch rules the rotation out before its delegate is consulted,
        // so the count stays 0.
        EXPECT_EQ(answers.asked, c.together ? 1 : 0) << "a prevented one is not asked";
    }
}

TEST(GestureArbitrationTest, DisablingARunningPanCancelsItUntilTheFingersLift) {
    GestureBench bench;
    auto pan = engine::PanGestureRecognizer::create();
    bench.watch("pan", pan);
    bench.play({{0, 'd', 1, 100, 100}, {0.05, 'm', 1, 100, 120}}, 0);
    // Cancelling drops the touches at once: the count is 0 right after the call and in the logged
    // event.
    pan->setEnabled(false);
    EXPECT_EQ(pan->numberOfTouches(), 0u);
    pan->setEnabled(true);  // back on, but this finger is no longer its own
    // This move would be far enough to begin a pan, yet nothing is logged after the cancellation,
    // because the finger went down before the pan was enabled again.
    bench.play({{0.1, 'm', 1, 100, 140}, {0.15, 'u', 1, 100, 140}}, 0);
    EXPECT_EQ(bench.events, (Events{"pan:began:1", "pan:cancelled:0"}));

    bench.events.clear();
    std::vector<TouchStep> again = kDrag;
    // Moves the drag to 1 s and later, past the 0.15 s already played. A fresh touch is followed
    // as usual.
    for (auto& s : again) s.at += 1;
    bench.play(again);
    EXPECT_EQ(bench.events, (Events{"pan:began:1", "pan:changed:1", "pan:ended:0"}));
}

TEST(GestureArbitrationTest, DisablingFromItsOwnCallbackAndSwitchingOffARequiredOne) {
    GestureBench bench;
    // Needs two fingers, so a one-finger drag leaves it possible: the dependent must wait...
    auto twoFinger = engine::PanGestureRecognizer::create();
    twoFinger->setMinimumNumberOfTouches(2);
    auto dependent = engine::PanGestureRecognizer::create();
    dependent->requireToFail(twoFinger);
    bench.watch("two", twoFinger);
    bench.watch("dependent", dependent);
    dependent->addTarget([&](GestureRecognizer& g) {
        // Switches itself off in the middle of its own callback, at its first change.
        if (g.state() == engine::GestureState::Changed) g.setEnabled(false);
    });
    bench.play({{0, 'd', 1, 100, 100}, {0.05, 'm', 1, 100, 120}}, 0);
    // The finger has gone 20 points, enough for the dependent pan, but the two-finger one has not
    // failed and so holds it back.
    EXPECT_TRUE(bench.events.empty());
    // ...until the one it waits for is switched off.
    twoFinger->setEnabled(false);
    // It begins inside the setEnabled() call, without waiting for another touch event.
    EXPECT_EQ(bench.events, (Events{"dependent:began:1"}));
    // The first move gives the change, whose callback disables the pan and so cancels it; the
    // second move and the lift add nothing.
    bench.play({{0.1, 'm', 1, 100, 140}, {0.15, 'm', 1, 100, 160}, {0.2, 'u', 1, 100, 160}}, 0);
    EXPECT_EQ(bench.events,
              (Events{"dependent:began:1", "dependent:changed:1", "dependent:cancelled:0"}));
}

TEST(GestureArbitrationTest, ARecognisedGestureTakesItsFingersFromTheMenus) {
    struct Case {
        const char* what;
        bool pan;  // else a tap
        bool begins;
        std::vector<TouchStep> steps;
        Events expected;
    };
    // The menu sees a touch until a gesture claims it. The 5-point move still reaches the menu; at
    // 20 points the pan begins and the menu gets a cancel in place of further moves. A tap is
    // recognised at the lift, so the menu's cancel comes before the tap's end. A refused tap
    // leaves the menu its normal end.
    const std::vector<Case> cases = {
        {"a pan",
         true,
         true,
         {{0, 'd', 1, 100, 100},
          {0.05, 'm', 1, 100, 105},
          {0.1, 'm', 1, 100, 120},
          {0.15, 'm', 1, 100, 130},
          {0.2, 'u', 1, 100, 130}},
         {"menu:began", "menu:moved", "menu:cancelled", "pan:ended:0"}},
        {"a tap",
         false,
         true,
         {{0, 'd', 1, 100, 100}, {0.1, 'u', 1, 100, 100}},
         {"menu:began", "menu:cancelled", "tap:ended:1"}},
        {"a tap its delegate refuses",
         false,
         false,
         {{0, 'd', 1, 100, 100}, {0.1, 'u', 1, 100, 100}},
         {"menu:began", "menu:ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GestureBench bench;
        Menu menu(bench.events);
        bench.dispatcher.addTargetedHandler(&menu, 0, true);
        Answers answers;
        answers.begin = c.begins;
        std::shared_ptr<GestureRecognizer> g;
        if (c.pan) {
            g = engine::PanGestureRecognizer::create();
        } else {
            g = engine::TapGestureRecognizer::create();
        }
        g->setDelegate(&answers);
        // Only the end is logged: the order against the menu's calls is what matters.
        const std::string name = c.pan ? "pan" : "tap";
        g->addTarget([&bench, name](GestureRecognizer& r) {
            if (r.state() == engine::GestureState::Ended) {
                bench.events.push_back(name + ":ended:" + std::to_string(r.numberOfTouches()));
            }
        });
        // Attached to the view directly and not through watch(), which would log the other states
        // too.
        bench.view.addGestureRecognizer(g);
        bench.play(c.steps);
        EXPECT_EQ(bench.events, c.expected);
        // The menu is declared after the bench and so is destroyed first; it is taken out while
        // the dispatcher still holds its address.
        bench.dispatcher.removeTargetedHandler(&menu);
    }
}

TEST(GestureArbitrationTest, CallbacksFollowTheAttachOrder) {
    GestureBench bench;
    Answers together;
    together.together = true;
    auto a = engine::PanGestureRecognizer::create();
    auto b = engine::PanGestureRecognizer::create();
    // One consenting delegate is enough for both to run, so b needs none.
    a->setDelegate(&together);
    // Attached in the opposite order to their creation, so the expected log can only come from the
    // attach order.
    bench.watch("b", b);
    bench.watch("a", a);
    bench.play(kDrag);
    EXPECT_EQ(bench.events, (Events{"b:began:1", "a:began:1", "b:changed:1", "a:changed:1",
                                    "b:ended:0", "a:ended:0"}));
}

TEST(GestureArbitrationTest, RemovingRecognisersDuringACallbackIsSilent) {
    GestureBench bench;
    Answers together;
    together.together = true;
    auto a = engine::PanGestureRecognizer::create();
    auto b = engine::PanGestureRecognizer::create();
    a->setDelegate(&together);
    bench.watch("a", a);
    bench.watch("b", b);
    // Runs on a's first callback, while b is still to be called for the same move. Neither may log
    // anything after that, not even a cancellation, so the log stops at a's beginning.
    a->addTarget([&](GestureRecognizer&) {
        bench.view.removeGestureRecognizer(b);
        bench.view.removeGestureRecognizer(a);
    });
    bench.play(kDrag);
    EXPECT_EQ(bench.events, (Events{"a:began:1"}));
    EXPECT_TRUE(bench.view.gestureRecognizers().empty());
    // The local pointer keeps a alive after its removal, so it can be checked to be back at its
    // starting state with no view.
    EXPECT_EQ(a->state(), engine::GestureState::Possible);
    EXPECT_EQ(a->view(), nullptr);
}

TEST(GestureArbitrationTest, ShouldBeginIsAskedOnceWithTheTouchesOfTheMoment) {
    struct Case {
        const char* what;
        std::shared_ptr<GestureRecognizer> g;
        std::vector<TouchStep> steps;
        std::size_t touches;
        engine::Vec2 at;
    };
    // Made ahead of the table because its duration has to be set first.
    auto lp = engine::LongPressGestureRecognizer::create();
    lp->setMinimumPressDuration(0.3);
    // The expected point is where the finger is when the question comes. The pan is asked at its
    // first move, 115; the long press at 0.3 s, after the finger slid to 104 and well before the
    // lift at 1 s; the tap at its lift, 103, and not where the touch began.
    const std::vector<Case> cases = {
        {"a pan past its threshold", engine::PanGestureRecognizer::create(), kDrag, 1, {100, 115}},
        {"a long press when its time is up",
         lp,
         {{0, 'd', 1, 100, 100}, {0.2, 'm', 1, 104, 100}, {1, 'u', 1, 104, 100}},
         1,
         {104, 100}},
        {"a tap at touch-up",
         engine::TapGestureRecognizer::create(),
         {{0, 'd', 1, 100, 100}, {0.1, 'u', 1, 103, 100}},
         1,
         {103, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GestureBench bench;
        Answers answers;
        // Refusing shows that the question is not repeated: the pan's second move and the long
        // press's remaining hold bring no second one.
        answers.begin = false;
        c.g->setDelegate(&answers);
        bench.watch("g", c.g);
        bench.play(c.steps);
        EXPECT_EQ(answers.asked, 1);
        EXPECT_EQ(answers.touchesWhenAsked, c.touches);
        EXPECT_EQ(answers.locationWhenAsked, c.at);
        EXPECT_TRUE(bench.events.empty()) << "refused: no callback";
    }
}

}  // namespace
