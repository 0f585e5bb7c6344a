#include "hosts/common/WheelFingers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/input/TouchDispatcher.h"

namespace {

using engine::Vec2;

// Every touch the dispatcher hands on, as "phase id x y @time".
class Recorder : public engine::TouchHandler {
public:
    void touches(engine::TouchPhase phase, const std::vector<engine::Touch>& touches) override {
        static const char* const kNames[] = {"began", "moved", "ended", "cancelled"};
        for (const auto& t : touches) {
            char line[96];
            std::snprintf(line, sizeof line, "%s %d %.1f %.1f @%.2f", kNames[int(phase)], t.id,
                          t.location.x, t.location.y, t.timestamp);
            lines.emplace_back(line);
        }
    }
    std::vector<std::string> take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

class WheelFingersTest : public ::testing::Test {
protected:
    void SetUp() override { dispatcher.addHandler(&recorder); }
    void TearDown() override { dispatcher.removeHandler(&recorder); }

    engine::TouchDispatcher dispatcher;
    Recorder recorder;
    int nextId = 5;
    hosts::WheelFingers fingers{dispatcher, [this] { return nextId++; }};
};

TEST_F(WheelFingersTest, APinchSpreadsTwoFingersAboutThePointerAndLiftsThemWhereTheyAre) {
    // Up spreads them by 1.1 a step: 60 points either side, then 66, then 72.6.
    fingers.wheel({100, 200}, -1, false, 1.0);
    EXPECT_TRUE(fingers.down());
    fingers.wheel({130, 260}, -1, false, 1.1);  // the pointer moved: the fingers stay centred
    fingers.lift();
    EXPECT_FALSE(fingers.down());
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{
                                   "began 5 40.0 200.0 @1.00",
                                   "began 6 160.0 200.0 @1.00",
                                   "moved 5 34.0 200.0 @1.00",
                                   "moved 6 166.0 200.0 @1.00",
                                   "moved 5 27.4 200.0 @1.10",
                                   "moved 6 172.6 200.0 @1.10",
                                   // up at the last step's time, where they last were
                                   "ended 5 27.4 200.0 @1.10",
                                   "ended 6 172.6 200.0 @1.10",
                               }));
    EXPECT_TRUE(dispatcher.activeTouches().empty());
}

TEST_F(WheelFingersTest, AStepDownWithShiftTurnsTheFingersClockwise) {
    fingers.wheel({100, 200}, 1, true, 2.0);
    fingers.wheel({100, 200}, -2, true, 2.1);  // two steps back up: past the start
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{
                                   "began 5 40.0 200.0 @2.00",
                                   "began 6 160.0 200.0 @2.00",
                                   // 15 degrees clockwise: the right finger goes down
                                   "moved 5 42.0 184.5 @2.00",
                                   "moved 6 158.0 215.5 @2.00",
                                   "moved 5 42.0 215.5 @2.10",
                                   "moved 6 158.0 184.5 @2.10",
                               }));
}

TEST_F(WheelFingersTest, EachGestureStartsAfreshWithNewFingers) {
    fingers.wheel({100, 200}, 1, true, 1.0);
    fingers.lift();
    fingers.lift();  // no fingers: nothing
    recorder.take();
    // Lifted: the next step puts new fingers down, level and 60 points out again.
    fingers.wheel({50, 50}, -1, false, 1.5);
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{
                                   "began 7 -10.0 50.0 @1.50",
                                   "began 8 110.0 50.0 @1.50",
                                   "moved 7 -16.0 50.0 @1.50",
                                   "moved 8 116.0 50.0 @1.50",
                               }));
    // Cancelled with every other finger (the window lost focus): forgotten, not lifted.
    dispatcher.cancelAll(1.6);
    fingers.forget();
    recorder.take();
    fingers.lift();
    EXPECT_TRUE(recorder.take().empty());
    fingers.wheel({50, 50}, 0, false, 1.7);  // a smooth scroll's zero step moves nothing
    EXPECT_TRUE(recorder.take().empty());
    EXPECT_FALSE(fingers.down());
}

}  // namespace
