/*
 * Blends each axis from the scale found at start to a fixed end value, writing to the target only
 * in update.
 */
#include "engine/actions/ScaleTo.h"

#include "engine/nodes/Node.h"

namespace engine {

ScaleTo::ScaleTo(float duration, float scaleX, float scaleY) : toX_(scaleX), toY_(scaleY) {
    setDuration(duration);
}

std::shared_ptr<ScaleTo> ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

std::shared_ptr<ScaleTo> ScaleTo::create(float duration, float scaleX, float scaleY) {
    return std::make_shared<ScaleTo>(duration, scaleX, scaleY);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    fromX_ = target->scaleX();
    fromY_ = target->scaleY();
}

void ScaleTo::update(float t) {
    Node* node = target();
    if (!node) return;
    // From 1 to 3, t 0.25 gives 1.5.
    node->setScaleX(fromX_ + (toX_ - fromX_) * t);
    node->setScaleY(fromY_ + (toY_ - fromY_) * t);
}

std::shared_ptr<Action> ScaleTo::clone() const {
    // The copy takes no start values; it reads its own when it is started.
    return create(duration(), toX_, toY_);
}

}  // namespace engine
