/*
 * Drives a run loop whose clock moves only when a test moves it. Tests schedule work with
 * callAfter or postToMain, run it with advance, which also moves time, or with runPending, which
 * doesn't, and then check what ran, in what order and at which clock reading. Callbacks made by
 * the fixture's record() append to the ran list that the assertions read.
 */
#include "platform/runloop/VirtualRunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

struct Ran {
    std::string name;
    double at;
    // Compares the time exactly, without tolerance, so the clock must read the very double that
    // was scheduled. Where a due time comes out of a sum, the tests use EXPECT_NEAR instead.
    bool operator==(const Ran&) const = default;
};

class VirtualRunLoopTest : public ::testing::Test {
protected:
    RunLoop::Callback record(const std::string& name) {
        // The name is captured by copy because the call runs long after the reference parameter is
        // gone.
        return [this, name] { ran.push_back({name, loop.now()}); };
    }
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const Ran& r : ran) {
            result.push_back(r.name);
        }
        return result;
    }

    VirtualRunLoop loop;
    std::vector<Ran> ran;
};

TEST_F(VirtualRunLoopTest, RunsByDueTimeThenSchedulingOrderWithTheClockAtEachDueTime) {
    loop.callAfter(0.3, nullptr, record("c"));
    loop.callAfter(0.1, nullptr, record("a"));
    loop.callAfter(0.1, nullptr, record("b"));
    loop.callAfter(0.2, nullptr, record("d"));
    loop.advance(1.0);
    EXPECT_EQ(ran, (std::vector<Ran>{{"a", 0.1}, {"b", 0.1}, {"d", 0.2}, {"c", 0.3}}));
    EXPECT_DOUBLE_EQ(loop.now(), 1.0);
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(VirtualRunLoopTest, CallAtATenthOfASecondRunsOnTheSixthFrame) {
    loop.callAfter(0.1, nullptr, record("tick"));
    // Five frames reach about 0.083 s, short of 0.1. The sixth must run the call even if the six
    // rounded steps add up to a hair less than 0.1.
    for (int frame = 1; frame <= 5; ++frame) {
        loop.advance(1.0 / 60);
        EXPECT_TRUE(ran.empty()) << "ran early, on frame " << frame;
    }
    loop.advance(1.0 / 60);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_NEAR(ran[0].at, 0.1, 1e-9);
}

TEST_F(VirtualRunLoopTest, NegativeOrZeroDelayRunsAtTheNextRunPendingWithoutMovingTheClock) {
    // Starting at 0.5 shows that the clock isn't turned back: a delay of -2.0 taken literally
    // would be due at -1.5.
    loop.advance(0.5);
    loop.callAfter(-2.0, nullptr, record("negative"));
    loop.callAfter(0.0, nullptr, record("zero"));
    EXPECT_TRUE(ran.empty());
    loop.runPending();
    EXPECT_EQ(ran, (std::vector<Ran>{{"negative", 0.5}, {"zero", 0.5}}));
}

TEST_F(VirtualRunLoopTest, CancelAndCancelAllRemoveOnlyTheirCalls) {
    int ownerA = 0, ownerB = 0;
    RunLoop::CallId one = loop.callAfter(0.1, &ownerA, record("a1"));
    loop.callAfter(0.2, &ownerA, record("a2"));
    loop.callAfter(0.2, &ownerB, record("b"));
    loop.callAfter(0.3, nullptr, record("none"));
    loop.cancel(one);
    loop.cancel(one);    // already gone
    loop.cancel(12345);  // never existed
    loop.cancelAll(&ownerA);
    EXPECT_EQ(loop.pendingCount(), 2u);
    loop.advance(1.0);
    EXPECT_EQ(names(), (std::vector<std::string>{"b", "none"}));
}

TEST_F(VirtualRunLoopTest, CancellingFromInsideARunningCallStopsCallsDueInTheSameAdvance) {
    int owner = 0;
    RunLoop::CallId sameTime = 0;
    loop.callAfter(0.1, nullptr, [&] {
        ran.push_back({"canceller", loop.now()});
        loop.cancel(sameTime);
        loop.cancelAll(&owner);
    });
    // Due together with the canceller but scheduled after it, so it is still waiting when it gets
    // cancelled. A loop that took out all due calls first and then ran them unchecked would fail
    // here.
    sameTime = loop.callAfter(0.1, nullptr, record("same time"));
    loop.callAfter(0.2, &owner, record("owned"));
    loop.callAfter(0.3, nullptr, record("other"));
    loop.advance(1.0);
    EXPECT_EQ(names(), (std::vector<std::string>{"canceller", "other"}));
}

TEST_F(VirtualRunLoopTest, CallCancellingItselfWhileRunningIsHarmless) {
    RunLoop::CallId self = 0;
    self = loop.callAfter(0.1, nullptr, [&] {
        loop.cancel(self);
        ran.push_back({"self", loop.now()});
    });
    loop.advance(1.0);
    EXPECT_EQ(names(), std::vector<std::string>{"self"});
}

TEST_F(VirtualRunLoopTest, CallsScheduledByARunningCallRunWhenTheyFallInsideTheWindow) {
    loop.callAfter(0.1, nullptr, [&] {
        ran.push_back({"first", loop.now()});
        // Delays count from the clock during the call, 0.1, so this one is due at 0.3, inside the
        // window that ends at 0.5, and the next at 1.1.
        loop.callAfter(0.2, nullptr, record("inside"));
        loop.callAfter(1.0, nullptr, record("outside"));
    });
    loop.advance(0.5);
    ASSERT_EQ(names(), (std::vector<std::string>{"first", "inside"}));
    EXPECT_NEAR(ran[1].at, 0.3, 1e-12);
    EXPECT_EQ(loop.pendingCount(), 1u);
    loop.advance(0.6);
    EXPECT_EQ(names(), (std::vector<std::string>{"first", "inside", "outside"}));
}

TEST_F(VirtualRunLoopTest, RunPendingAlsoRunsZeroDelayCallsScheduledWhileRunning) {
    loop.callAfter(0, nullptr, [&] {
        ran.push_back({"outer", loop.now()});
        // Due at the unchanged clock, so runPending has to look at its queue again after each
        // call.
        loop.callAfter(0, nullptr, record("inner"));
    });
    loop.runPending();
    EXPECT_EQ(names(), (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(VirtualRunLoopTest, PostedCallsRunBeforeDelayedCallsInPostingOrder) {
    loop.callAfter(0.1, nullptr, record("delayed"));
    loop.postToMain(record("posted 1"));
    loop.postToMain(record("posted 2"));
    EXPECT_EQ(loop.pendingCount(), 3u);
    loop.advance(0.2);
    EXPECT_EQ(names(), (std::vector<std::string>{"posted 1", "posted 2", "delayed"}));
}

TEST_F(VirtualRunLoopTest, CallsPostedFromAnotherThreadRunOnTheThreadThatRunsTheLoop) {
    std::vector<std::thread::id> ranOn;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            loop.postToMain([&ranOn, i] {
                // i is copied at posting, so this checks that the calls run in the order 0, 1, 2.
                EXPECT_EQ(static_cast<int>(ranOn.size()), i);
                ranOn.push_back(std::this_thread::get_id());
            });
        }
    });
    worker.join();
    EXPECT_TRUE(ranOn.empty());
    loop.runPending();
    EXPECT_EQ(ranOn, std::vector<std::thread::id>(3, std::this_thread::get_id()));
}

}  // namespace
}  // namespace platform
