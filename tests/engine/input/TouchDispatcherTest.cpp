#include <gtest/gtest.h>

#include "engine/input/TouchDispatcher.h"

namespace {

using engine::TouchPhase;

struct Recorder : engine::TouchHandler {
    std::vector<std::pair<TouchPhase, int>> seen;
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
    d.cancelAll(0.4);
    EXPECT_EQ(r.seen, (std::vector<std::pair<TouchPhase, int>>{{TouchPhase::Began, 1},
                                                               {TouchPhase::Began, 2},
                                                               {TouchPhase::Moved, 1},
                                                               {TouchPhase::Ended, 1},
                                                               {TouchPhase::Cancelled, 2}}));
    EXPECT_TRUE(d.activeTouches().empty());
}

TEST(TouchDispatcherTest, AHandlerRemovedDuringDeliveryIsNotCalledAgain) {
    engine::TouchDispatcher d;
    Recorder second;
    struct Remover : engine::TouchHandler {
        engine::TouchDispatcher* d;
        engine::TouchHandler* other;
        void touches(TouchPhase, const std::vector<engine::Touch>&) override {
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
