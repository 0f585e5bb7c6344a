/*
 * Works out each step from the rotation read at start plus a fraction of a fixed angle, so
 * rounding errors do not pile up over frames.
 */
#include "engine/actions/RotateBy.h"

#include "engine/nodes/Node.h"

namespace engine {

RotateBy::RotateBy(float duration, float degrees) : by_(degrees) {
    setDuration(duration);
}

std::shared_ptr<RotateBy> RotateBy::create(float duration, float degrees) {
    return std::make_shared<RotateBy>(duration, degrees);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) from_ = target->rotation();
}

void RotateBy::update(float t) {
    // From 30 with a turn of 90, t 0.5 gives 75; a t above 1 turns past the end.
    if (Node* node = target()) node->setRotation(from_ + by_ * t);
}

std::shared_ptr<Action> RotateBy::clone() const {
    return create(duration(), by_);
}

std::shared_ptr<FiniteTimeAction> RotateBy::reverse() const {
    return create(duration(), -by_);
}

}  // namespace engine
