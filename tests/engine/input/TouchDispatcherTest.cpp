/*
 * Checks how the touch dispatcher tracks fingers and shares them out. Plain handlers hear of the
 * fingers it tracks; targeted handlers are asked in order whether they claim a new one, and later
 * hear only of those they claimed. The tests call the dispatcher directly with explicit times, let
 * handlers write into a list and mostly compare it whole, so that a call too many or out of order
 * fails like a missing one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/input/TouchDispatcher.h"

namespace {

using engine::TouchPhase;

struct Recorder : engine::TouchHandler {
    std::vector<std::pair<TouchPhase, int>> seen;
    // Flattens each batch into one entry per touch, so a comparison shows phase and order but not
    // how touches were grouped.
    void touches(TouchPhase phase, const std::vector<engine::Touch>& touches) override {
        for (const auto& t : touches) seen.emplace_back(phase, t.id);
    }
};

TEST(TouchDispatcherTest, TracksFingersAndIgnoresUnknownOnes) {
    engine::TouchDispatcher d;
    Recorder r;
    d.addHandler(&r);
    d.touchBegan(1, {10, 10}, 0);
    d.touchBegan(2, {20, 20}, 0);
    d.touchMoved(1, {11, 10}, 0.1);
    d.touchMoved(1, {11, 10}, 0.2);  // no movement: nothing to report
    d.touchMoved(9, {0, 0}, 0.2);    // never began
    d.touchEnded(1, {12, 10}, 0.3);
    // Finger 1 is already up, so only finger 2 is left to cancel.
    d.cancelAll(0.4);
    EXPECT_EQ(r.seen, (std::vector<std::pair<TouchPhase, int>>{{TouchPhase::Began, 1},
                                                               {TouchPhase::Began, 2},
                                                               {TouchPhase::Moved, 1},
                                                               {TouchPhase::Ended, 1},
                                                               {TouchPhase::Cancelled, 2}}));
    EXPECT_TRUE(d.activeTouches().empty());
}

// Blocks are counted: two calls need two unblocks, and finger 3 comes down between them, so it is
// dropped. The first block cancels finger 1, after which its move and lift go unreported; the
// second finds no finger down and reports nothing.
TEST(TouchDispatcherTest, BlockedInputCancelsTheFingersDownAndTakesNoNewOnes) {
    engine::TouchDispatcher d;
    Recorder r;
    d.addHandler(&r);
    d.touchBegan(1, {10, 10}, 0);
    d.blockInput(0.1);
    d.blockInput(0.1);  // a second block, lifted on its own
    d.touchMoved(1, {12, 10}, 0.2);
    d.touchEnded(1, {12, 10}, 0.3);
    d.touchBegan(2, {5, 5}, 0.3);
    d.touchEnded(2, {5, 5}, 0.4);
    d.unblockInput();
    EXPECT_TRUE(d.isInputBlocked());
    d.touchBegan(3, {5, 5}, 0.5);
    d.unblockInput();
    EXPECT_FALSE(d.isInputBlocked());
    d.touchBegan(4, {5, 5}, 0.6);
    EXPECT_EQ(r.seen,
              (std::vector<std::pair<TouchPhase, int>>{
                  {TouchPhase::Began, 1}, {TouchPhase::Cancelled, 1}, {TouchPhase::Began, 4}}));
}

TEST(TouchDispatcherTest, AHandlerRemovedDuringDeliveryIsNotCalledAgain) {
    engine::TouchDispatcher d;
    Recorder second;
    struct Remover : engine::TouchHandler {
        engine::TouchDispatcher* d;
        engine::TouchHandler* other;
        void touches(TouchPhase, const std::vector<engine::Touch>&) override {
            // Both handlers are registered when the touch arrives, so the removal has to take
            // effect within the delivery already under way and not from the next one.
            d->removeHandler(other);
        }
    } first;
    first.d = &d;
    first.other = &second;
    d.addHandler(&first);
    d.addHandler(&second);
    d.touchBegan(1, {0, 0}, 0);
    EXPECT_TRUE(second.seen.empty());
}

}  // namespace

namespace {

using Log = std::vector<std::string>;

// A menu stand-in: claims when told to and writes every call into a shared log.
struct Menu : engine::TargetedTouchHandler {
    Menu(std::string name, Log& log, bool claims = true, long order = 0)
        : name(std::move(name)), log(log), claims(claims), order(order) {}
    bool touchBegan(const engine::Touch& t) override {
        log.push_back(name + " began " + std::to_string(t.id));
        // Runs before the answer is returned, so a test can remove the handler before the
        // dispatcher learns of its claim.
        if (onBegan) onBegan();
        return claims;
    }
    void touchMoved(const engine::Touch& t) override {
        log.push_back(name + " moved " + std::to_string(t.id));
        if (onMoved) onMoved();
    }
    void touchEnded(const engine::Touch& t) override {
        log.push_back(name + " ended " + std::to_string(t.id));
    }
    void touchCancelled(const engine::Touch& t) override {
        log.push_back(name + " cancelled " + std::to_string(t.id));
    }
    long touchOrder() const override { return order; }

    std::string name;
    Log& log;
    bool claims;
    long order;
    std::function<void()> onBegan, onMoved;
};

struct HandlerSetup {
    const char* name;
    int priority;
    long order;
    bool swallows;
    bool claims;
};

struct OrderCase {
    const char* what;
    std::vector<HandlerSetup> handlers;  // in the order they are added
    Log expected;                        // for one touch: down, move, up
};

TEST(TargetedTouchTest, HandlersAreAskedInPriorityOrderThenTopmostThenLatest) {
    // In each case the handler asked first is not the first one added, so plain insertion order
    // would fail. One that declines hears of the begin alone; where the first claim does not
    // swallow, both claimants also get the move and the lift, in the order of the begin.
    const std::vector<OrderCase> cases = {
        {"lower priority value first",
         {{"a", 5, 0, true, true}, {"b", -1, 0, true, true}},
         {"b began 1", "b moved 1", "b ended 1"}},
        {"equal priority: the higher touch order first",
         {{"low", 0, 1, true, true}, {"high", 0, 9, true, true}, {"mid", 0, 4, true, true}},
         {"high began 1", "high moved 1", "high ended 1"}},
        {"equal priority and order: the later added first",
         {{"first", 0, 0, true, true}, {"second", 0, 0, true, true}},
         {"second began 1", "second moved 1", "second ended 1"}},
        {"a handler that does not claim passes the touch on",
         {{"claims", 1, 0, true, true}, {"declines", 0, 0, true, false}},
         {"declines began 1", "claims began 1", "claims moved 1", "claims ended 1"}},
        {"a claim that does not swallow lets later handlers claim too",
         {{"under", 1, 0, true, true}, {"over", 0, 0, false, true}},
         {"over began 1", "under began 1", "over moved 1", "under moved 1", "over ended 1",
          "under ended 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Log log;
        engine::TouchDispatcher d;
        // Held by pointer so that the addresses given to the dispatcher stay valid while the
        // vector grows.
        std::vector<std::unique_ptr<Menu>> menus;
        for (const auto& h : c.handlers) {
            menus.push_back(std::make_unique<Menu>(h.name, log, h.claims, h.order));
            d.addTargetedHandler(menus.back().get(), h.priority, h.swallows);
        }
        d.touchBegan(1, {10, 10}, 0);
        d.touchMoved(1, {12, 10}, 0.1);
        d.touchEnded(1, {12, 10}, 0.2);
        EXPECT_EQ(log, c.expected);
    }
}

// With exclusive touch a finger that comes down beside another reaches no menu to its end, even
// once the first is up, though the plain handlers hear of it; a finger down alone reaches the
// menus again. Switching it off lets a second finger through.
TEST(TargetedTouchTest, ExclusiveTouchKeepsASecondFingerFromTheMenus) {
    Log log;
    struct Plain : engine::TouchHandler {
        explicit Plain(Log& log) : log(log) {}
        void touches(TouchPhase phase, const std::vector<engine::Touch>& touches) override {
            // Indexed by the phase's value, so the names must keep the order of the enum.
            const char* names[] = {"began", "moved", "ended", "cancelled"};
            for (const auto& t : touches) {
                log.push_back(std::string("plain ") + names[int(phase)] + " " +
                              std::to_string(t.id));
            }
        }
        Log& log;
    } plain(log);
    Menu menu("menu", log);
    engine::TouchDispatcher d;
    d.addHandler(&plain);
    d.addTargetedHandler(&menu, 0, true);
    d.setExclusiveTouch(true);
    d.touchBegan(1, {10, 10}, 0);
    d.touchBegan(2, {20, 20}, 0);
    d.touchMoved(2, {21, 20}, 0.1);
    d.touchEnded(1, {10, 10}, 0.2);
    d.touchMoved(2, {22, 20}, 0.3);
    d.touchEnded(2, {22, 20}, 0.4);
    d.touchBegan(3, {30, 30}, 0.5);
    d.touchBegan(4, {40, 40}, 0.5);
    d.touchCancelled(4, 0.6);
    d.setExclusiveTouch(false);
    // Finger 3 is still down here, which would keep finger 5 from the menu if exclusive touch were
    // still on.
    d.touchBegan(5, {50, 50}, 0.7);
    // Cancelling goes by kind of handler before it goes by finger: the plain handler hears of 3
    // and 5, then the menu of both. Finger 4 is already gone.
    d.cancelAll(0.8);
    EXPECT_EQ(log, (Log{"plain began 1", "menu began 1", "plain began 2", "plain moved 2",
                        "plain ended 1", "menu ended 1", "plain moved 2", "plain ended 2",
                        "plain began 3", "menu began 3", "plain began 4", "plain cancelled 4",
                        "plain began 5", "menu began 5", "plain cancelled 3", "plain cancelled 5",
                        "menu cancelled 3", "menu cancelled 5"}));
    EXPECT_TRUE(d.activeTouches().empty());
}

TEST(TargetedTouchTest, PlainHandlersHearOfATouchBeforeTheMenus) {
    Log log;
    engine::TouchDispatcher d;
    struct Plain : engine::TouchHandler {
        Log& log;
        explicit Plain(Log& l) : log(l) {}
        void touches(TouchPhase, const std::vector<engine::Touch>&) override {
            log.push_back("plain");
        }
    } plain(log);
    Menu menu("menu", log);
    // The menu is added first and still hears second, so the order comes from the kind of handler
    // and not from when it was added.
    d.addTargetedHandler(&menu, 0, true);
    d.addHandler(&plain);
    d.touchBegan(1, {0, 0}, 0);
    d.touchEnded(1, {0, 0}, 0.1);
    EXPECT_EQ(log, (Log{"plain", "menu began 1", "plain", "menu ended 1"}));
}

// All three hear of the begin, as none swallows. On the first move remover, with priority 1, comes
// before victim with 2 and takes it out before its turn, so victim hears nothing after its begin.
// The second move removes victim once more, which changes nothing.
TEST(TargetedTouchTest, RemovalDuringDeliveryDropsTheHandlersClaims) {
    Log log;
    engine::TouchDispatcher d;
    Menu self("self", log), victim("victim", log), remover("remover", log);
    // Removes itself while claiming: the claim must not stick.
    self.onBegan = [&] { d.removeTargetedHandler(&self); };
    // Removes a handler that has claimed the same touch, in the middle of a move.
    remover.onMoved = [&] { d.removeTargetedHandler(&victim); };
    d.addTargetedHandler(&victim, 2, false);
    d.addTargetedHandler(&remover, 1, false);
    d.addTargetedHandler(&self, 0, false);
    d.touchBegan(1, {0, 0}, 0);
    d.touchMoved(1, {5, 0}, 0.1);
    d.touchMoved(1, {9, 0}, 0.2);
    d.touchEnded(1, {9, 0}, 0.3);
    EXPECT_EQ(log, (Log{"self began 1", "remover began 1", "victim began 1", "remover moved 1",
                        "remover moved 1", "remover ended 1"}));
}

// Both menus get one cancel for finger 1 and then hear no more of it, while finger 2 stays claimed
// and ends normally. To the dispatcher finger 1 is still down, so its move and lift go on to the
// plain handler.
TEST(TargetedTouchTest, CancellingClaimedTouchesReleasesThemButLeavesThemDown) {
    Log log;
    engine::TouchDispatcher d;
    Recorder plain;
    d.addHandler(&plain);
    Menu a("a", log), b("b", log);
    d.addTargetedHandler(&a, 0, false);
    d.addTargetedHandler(&b, 1, false);
    d.touchBegan(1, {0, 0}, 0);
    d.touchBegan(2, {50, 0}, 0);
    d.cancelTargetedTouches({1, 7});  // 7 is unknown: ignored
    d.touchMoved(1, {3, 0}, 0.1);
    d.touchEnded(1, {3, 0}, 0.2);
    d.touchEnded(2, {50, 0}, 0.2);
    EXPECT_EQ(log, (Log{"a began 1", "b began 1", "a began 2", "b began 2", "a cancelled 1",
                        "b cancelled 1", "a ended 2", "b ended 2"}));
    // Two begins, one move and two lifts make five. The cancel is not passed to the plain handler,
    // so the lift of finger 1 is the fourth entry, at index 3.
    EXPECT_EQ(plain.seen.size(), 5u) << "plain handlers still follow the cancelled touch";
    EXPECT_EQ(plain.seen[3], (std::pair{TouchPhase::Ended, 1}));
}

}  // namespace
