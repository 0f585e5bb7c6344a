/*
 * Moves a node along a cubic curve laid out from its position at the start. startWithTarget
 * captures that position and update adds the curve's offset to it, so the node's place depends on
 * progress alone and not on the number of frames.
 */
#include "engine/actions/BezierBy.h"

#include "engine/nodes/Node.h"

namespace engine {

BezierBy::BezierBy(float duration, Vec2 control1, Vec2 control2, Vec2 end)
    : control1_(control1), control2_(control2), end_(end) {
    setDuration(duration);
}

std::shared_ptr<BezierBy> BezierBy::create(float duration, Vec2 control1, Vec2 control2, Vec2 end) {
    return std::make_shared<BezierBy>(duration, control1, control2, end);
}

// The four weights sum to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
Vec2 BezierBy::pointAt(Vec2 p0, Vec2 c1, Vec2 c2, Vec2 p3, float t) {
    const float u = 1 - t;
    return p0 * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + p3 * (t * t * t);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) from_ = target->position();
}

void BezierBy::update(float t) {
    if (Node* node = target())
        node->setPosition(from_ + pointAt({}, control1_, control2_, end_, t));
}

std::shared_ptr<Action> BezierBy::clone() const {
    return create(duration(), control1_, control2_, end_);
}

// With end (10, 0) and control2 (8, 4), the new first control is (-2, 4).
std::shared_ptr<FiniteTimeAction> BezierBy::reverse() const {
    // The same curve walked backwards, seen from its end point.
    return create(duration(), control2_ - end_, control1_ - end_, end_ * -1.f);
}

}  // namespace engine
