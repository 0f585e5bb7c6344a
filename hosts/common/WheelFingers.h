#pragma once

#include <functional>

#include "engine/base/Geometry.h"

namespace engine {
class TouchDispatcher;
}  // namespace engine

namespace hosts {

// Without a touch screen the wheel pinches, and turns with Shift, as two fingers around the
// pointer would. The first step puts two fingers down on either side of the pointer and every
// step moves them; the host lifts them once the wheel has been quiet for a while.
class WheelFingers {
public:
    // Two wheel fingers start this far (points) either side of the pointer, far enough apart
    // that one wheel step moves them past the recognisers' threshold.
    static constexpr float kRadius = 60;
    static constexpr float kScalePerStep = 1.1f;
    static constexpr float kTurnDegreesPerStep = 15;

    // `newTouchId` hands out ids no other finger uses.
    WheelFingers(engine::TouchDispatcher& touches, std::function<int()> newTouchId);

    // `steps` wheel steps (negative: up, away from the user) with the pointer at `pointer`
    // (view points). Up spreads the fingers (zooms in); with `turn` the fingers turn instead,
    // clockwise on screen for steps down.
    void wheel(engine::Vec2 pointer, float steps, bool turn, double time);
    // The fingers come up where they are.
    void lift();
    // Someone else ended the fingers (cancelled with all the others): they are simply gone.
    void forget() { down_ = false; }
    bool down() const { return down_; }

private:
    void place(bool begin, double time);
    engine::Vec2 offset() const;

    engine::TouchDispatcher& touches_;
    std::function<int()> newTouchId_;
    bool down_ = false;
    int ids_[2] = {0, 0};
    engine::Vec2 centre_;
    float radius_ = kRadius;
    float angle_ = 0;  // radians, clockwise on screen
    double time_ = 0;  // of the last step
};

}  // namespace hosts
