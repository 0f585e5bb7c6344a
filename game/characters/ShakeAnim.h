#pragma once

#include <memory>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
}

namespace game {

// A back-and-forth move (or turn) of a node: point1, point2, point1, ... with point2 reached
// `times` times, then point1 and home again, each move taking half the duration. It acts only
// through timed actions on its target; each pending step keeps it alive until it has run. The
// target is held weakly: a shake whose target is gone does nothing.
class ShakeAnim : public std::enable_shared_from_this<ShakeAnim> {
public:
    // Defaults, then the target with its position and rotation as they are now.
    static std::shared_ptr<ShakeAnim> initWithTarget(const std::shared_ptr<engine::Node>& target);

    void startShaking();
    void startRotShaking();
    // Sends the target home in half the duration; moves already running are not stopped.
    void stopShaking();
    // Lets go of the target: later steps act on nothing.
    void doneShaking();

    std::shared_ptr<engine::Node> target() const { return target_.lock(); }
    engine::Vec2 origPoint() const { return origPoint_; }
    float origRotation() const { return origRotation_; }
    engine::Vec2 point1() const { return point1_; }
    void setPoint1(engine::Vec2 p) { point1_ = p; }
    engine::Vec2 point2() const { return point2_; }
    void setPoint2(engine::Vec2 p) { point2_ = p; }
    int times() const { return times_; }
    void setTimes(int t) { times_ = t; }
    int count() const { return count_; }
    float duration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    float rot1() const { return rot1_; }
    void setRot1(float r) { rot1_ = r; }
    float rot2() const { return rot2_; }
    void setRot2(float r) { rot2_ = r; }

private:
    // The goal of the next step, advancing the toggler and the count.
    bool nextGoal(bool& toHome);
    bool toggler_ = false;
    std::weak_ptr<engine::Node> target_;
    engine::Vec2 origPoint_;
    float origRotation_ = 0;
    engine::Vec2 point1_;
    engine::Vec2 point2_;
    int times_ = 3;
    int count_ = 0;
    float duration_ = 1;
    float rot1_ = -5;
    float rot2_ = 5;
};

}  // namespace game
