#include <gtest/gtest.h>

#include "engine/base/Scheduler.h"

namespace {

TEST(SchedulerTest, IntervalsAccumulateAndHandOnTheTimeSinceTheLastRun) {
    engine::Scheduler s;
    int target = 0;
    std::vector<float> calls;
    s.schedule(
        &target, [&](float dt) { calls.push_back(dt); }, 0.5f);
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
        s.unscheduleAll(&b);
        s.schedule(&a, [&](float) { ++lateCalls; });
    });
    s.schedule(&b, [&](float) { ++bCalls; });
    s.update(0.1f);
    EXPECT_EQ(bCalls, 0);
    EXPECT_EQ(lateCalls, 0);
    s.unscheduleAll(&a);
    s.update(0.1f);
    EXPECT_EQ(lateCalls, 0);
    EXPECT_FALSE(s.isScheduled(&a));
}

}  // namespace
