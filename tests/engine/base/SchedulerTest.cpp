/*
 * Drives a scheduler by calling update with chosen times and counts which functions run. Functions
 * belong to a target, given as an address, and may carry a key; pausing and unscheduling work
 * through that target. Much of the checking concerns changes made while an update is under way:
 * removals take effect at once, additions wait for the next update, and releasing a function may
 * call back into the scheduler. The last test reaches the same scheduler through a node and its
 * director.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/nodes/Node.h"

namespace {

TEST(SchedulerTest, IntervalsAccumulateAndHandOnTheTimeSinceTheLastRun) {
    engine::Scheduler s;
    int target = 0;
    std::vector<float> calls;
    s.schedule(
        &target, [&](float dt) { calls.push_back(dt); }, 0.5f);
    // The interval of 0.5 is first reached on the third update, at 0.6, and the function receives
    // that real time. Counting then begins again at zero, so the sixth update gives 0.6 once more.
    for (int i = 0; i < 6; ++i) s.update(0.2f);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NEAR(calls[0], 0.6f, 1e-5);
    EXPECT_NEAR(calls[1], 0.6f, 1e-5);
}

TEST(SchedulerTest, UnschedulingInsideAnUpdateStopsLaterEntriesAndNewOnesWaitAFrame) {
    engine::Scheduler s;
    int a = 0, b = 0;
    int bCalls = 0, lateCalls = 0;
    s.schedule(&a, [&](float) {
        // The second target comes later in the same update, so its function must be skipped
        // although the update has already begun.
        s.unscheduleAll(&b);
        s.schedule(&a, [&](float) { ++lateCalls; });
    });
    s.schedule(&b, [&](float) { ++bCalls; });
    s.update(0.1f);
    EXPECT_EQ(bCalls, 0);
    EXPECT_EQ(lateCalls, 0);
    // Drops both functions of this target before the new one has had an update of its own.
    s.unscheduleAll(&a);
    s.update(0.1f);
    EXPECT_EQ(lateCalls, 0);
    EXPECT_FALSE(s.isScheduled(&a));
}

}  // namespace

namespace {

TEST(SchedulerTest, SchedulingAKeyAgainOnlyChangesItsInterval) {
    engine::Scheduler s;
    int target = 0;
    int first = 0, second = 0, unnamed = 0;
    s.schedule(
        &target, "tick", [&](float) { ++first; }, 1);
    // The key is taken, so the first function stays and merely gets the shorter interval: 1 s in
    // total at 0.5 s makes two runs.
    s.schedule(
        &target, "tick", [&](float) { ++second; }, 0.5f);
    s.schedule(&target, [&](float) { ++unnamed; });
    s.schedule(&target, [&](float) { ++unnamed; });
    for (int i = 0; i < 4; ++i) s.update(0.25f);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(unnamed, 8) << "unnamed functions add up";

    s.unschedule(&target, "tick");
    EXPECT_FALSE(s.isScheduled(&target, "tick"));
    EXPECT_TRUE(s.isScheduled(&target));
    // Two unnamed functions run once more each, 8 + 2 = 10, while the keyed one is gone.
    s.update(1);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(unnamed, 10);
}

TEST(SchedulerTest, PausedTargetsWaitIncludingFunctionsScheduledWhilePaused) {
    engine::Scheduler s;
    int a = 0, b = 0;
    int aCalls = 0, bCalls = 0;
    s.schedule(&a, [&](float) { ++aCalls; });
    s.schedule(&b, [&](float) { ++bCalls; });
    s.pauseTarget(&a);
    // The pause belongs to the target, not to single functions, so a function added now waits as
    // well.
    s.schedule(&a, "late", [&](float) { ++aCalls; });
    s.update(0.1f);
    EXPECT_EQ(aCalls, 0);
    EXPECT_EQ(bCalls, 1);
    s.resumeTarget(&a);
    s.update(0.1f);
    EXPECT_EQ(aCalls, 2);

    s.pauseTarget(&a);
    s.unscheduleAll(&a);
    EXPECT_FALSE(s.isTargetPaused(&a)) << "unscheduling everything forgets the pause";
    s.schedule(&a, [&](float) { ++aCalls; });
    s.update(0.1f);
    // Only the newly added function runs, 2 + 1 = 3; the two older ones were removed along with
    // the pause.
    EXPECT_EQ(aCalls, 3);
}

TEST(SchedulerTest, FunctionsMayUnscheduleThemselvesAndOthersWhileRunning) {
    engine::Scheduler s;
    int a = 0, b = 0;
    std::vector<std::string> calls;
    s.schedule(&a, "once", [&](float) {
        calls.push_back("once");
        // The lambda goes on using its captures after removing itself, so the scheduler must keep
        // a running function alive until it returns. Removal frees the key at once, which lets the
        // next line register a replacement under it.
        s.unschedule(&a, "once");
        s.schedule(&a, "once", [&](float) { calls.push_back("replacement"); });
    });
    s.schedule(&a, "stopper", [&](float) {
        calls.push_back("stopper");
        s.unscheduleAll(&b);
        s.unschedule(&a, "stopper");
    });
    s.schedule(&b, [&](float) { calls.push_back("b"); });
    s.update(0.1f);
    s.update(0.1f);
    // The first update runs the first two entries and the second only the replacement; the other
    // target is removed before its turn.
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "stopper", "replacement"}));
}

// A target whose destructor unschedules itself, owned by a scheduled function: releasing the
// function re-enters the scheduler.
struct SelfUnscheduling {
    explicit SelfUnscheduling(engine::Scheduler& s) : s(s) {}
    ~SelfUnscheduling() { s.unscheduleAll(this); }
    // Held by reference, so the scheduler has to outlive the object.
    engine::Scheduler& s;
};

TEST(SchedulerTest, ReleasingAFunctionThatOwnsATargetMayCallBackIn) {
    engine::Scheduler s;
    int host = 0;
    std::weak_ptr<SelfUnscheduling> watch;
    {
        auto owned = std::make_shared<SelfUnscheduling>(s);
        watch = owned;
        s.schedule(owned.get(), [](float) {});
        // Once the block ends, this lambda's copy is the only owner, so dropping the function
        // destroys the target.
        s.schedule(&host, "owner", [owned](float) {});
    }
    // The drop happens in the middle of an update, so the destructor removes another entry while
    // the entries are being run.
    s.schedule(&host, "dropper", [&](float) { s.unschedule(&host, "owner"); });
    s.update(0.1f);
    EXPECT_TRUE(watch.expired());
    // The same chain outside an update; this object has nothing scheduled, so its destructor asks
    // to remove entries that don't exist.
    s.schedule(&host, "owner2", [keep = std::make_shared<SelfUnscheduling>(s)](float) {});
    s.unscheduleAll(&host);
    EXPECT_FALSE(s.isScheduled(&host));
}

TEST(SchedulerTest, NodesScheduleByKeyAndWaitWhileOffStage) {
    engine::Director director({320, 480}, 1);
    auto node = engine::Node::create();
    int calls = 0;
    node->schedule("pulse", [&](float) { ++calls; });
    // With the key in use, this only sets the interval to 0.5 s; a run of the second function
    // would show up as 100.
    node->schedule(
        "pulse", [&](float) { calls += 100; }, 0.5f);
    director.scheduler().update(0.25f);
    EXPECT_EQ(calls, 0);
    // Entering the stage lets time count: four updates make 1 s, hence two calls.
    node->onEnter();
    for (int i = 0; i < 4; ++i) director.scheduler().update(0.25f);
    EXPECT_EQ(calls, 2);
    node->unschedule("pulse");
    director.scheduler().update(1);
    EXPECT_EQ(calls, 2);
    node->onExit();
}

}  // namespace
