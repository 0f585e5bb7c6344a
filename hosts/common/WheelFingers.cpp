/*
 * Turns wheel steps into two touches held opposite each other around a centre. wheel() changes the
 * radius or the angle, and place() turns both into positions for the dispatcher. lift() ends the
 * touches, so the next step starts a new pair.
 */
#include "hosts/common/WheelFingers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/input/TouchDispatcher.h"

namespace hosts {

WheelFingers::WheelFingers(engine::TouchDispatcher& touches, std::function<int()> newTouchId)
    : touches_(touches), newTouchId_(std::move(newTouchId)) {}

engine::Vec2 WheelFingers::offset() const {
    return {radius_ * std::cos(angle_), radius_ * std::sin(angle_)};
}

void WheelFingers::wheel(engine::Vec2 pointer, float steps, bool turn, double time) {
    if (steps == 0) return;
    if (!down_) {
        // The centre stays where the gesture began; later pointer positions are ignored while the
        // fingers are down.
        centre_ = pointer;
        radius_ = kRadius;
        angle_ = 0;
        place(true, time);
    }
    if (turn) {
        angle_ += steps * kTurnDegreesPerStep * std::numbers::pi_v<float> / 180;
    } else {
        // From 60, one step up gives 66 and one step down about 54.5. The lower bound keeps the
        // fingers from meeting.
        radius_ = std::clamp(radius_ * std::pow(kScalePerStep, -steps), 10.f, 2000.f);
    }
    place(false, time);
}

void WheelFingers::place(bool begin, double time) {
    const engine::Vec2 at[2] = {centre_ - offset(), centre_ + offset()};
    if (begin) {
        down_ = true;
        for (int i = 0; i < 2; ++i) {
            ids_[i] = newTouchId_();
            touches_.touchBegan(ids_[i], at[i], time);
        }
    } else {
        for (int i = 0; i < 2; ++i) touches_.touchMoved(ids_[i], at[i], time);
    }
    time_ = time;
}

void WheelFingers::lift() {
    if (!down_) return;
    down_ = false;
    touches_.touchEnded(ids_[0], centre_ - offset(), time_);
    touches_.touchEnded(ids_[1], centre_ + offset(), time_);
}

}  // namespace hosts
