/*
 * Moves both scale factors in a straight line over t, from their values at start to those values
 * times the given factors.
 */
#include "engine/actions/ScaleBy.h"

#include "engine/nodes/Node.h"
#include "platform/log/Log.h"

namespace engine {

ScaleBy::ScaleBy(float duration, float byX, float byY) : byX_(byX), byY_(byY) {
    setDuration(duration);
}

std::shared_ptr<ScaleBy> ScaleBy::create(float duration, float by) {
    return create(duration, by, by);
}

std::shared_ptr<ScaleBy> ScaleBy::create(float duration, float byX, float byY) {
    return std::make_shared<ScaleBy>(duration, byX, byY);
}

void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    fromX_ = target->scaleX();
    fromY_ = target->scaleY();
}

void ScaleBy::update(float t) {
    Node* node = target();
    if (!node) return;
    // From 2 with a factor of 3 the end is 6, so t 0.5 gives 4.
    node->setScaleX(fromX_ + (fromX_ * byX_ - fromX_) * t);
    node->setScaleY(fromY_ + (fromY_ * byY_ - fromY_) * t);
}

std::shared_ptr<Action> ScaleBy::clone() const {
    return create(duration(), byX_, byY_);
}

std::shared_ptr<FiniteTimeAction> ScaleBy::reverse() const {
    // One zero axis is enough to refuse, since its reciprocal is not finite; a factor of 4
    // reverses to 0.25.
    if (byX_ == 0 || byY_ == 0) {
        platform::logWarning("Engine", "A scale by zero cannot be reversed");
        return nullptr;
    }
    return create(duration(), 1 / byX_, 1 / byY_);
}

}  // namespace engine
