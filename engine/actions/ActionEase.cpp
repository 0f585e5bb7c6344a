/*
 * Forwards starts, stops, detaches and updates to an inner action. Only the wrapper is stepped:
 * its clock gives t, and the inner action is updated with ease(t). With no inner action the
 * duration is 0 and the calls have nothing to forward.
 */
#include "engine/actions/ActionEase.h"

#include "platform/log/Log.h"

namespace engine {

ActionEase::ActionEase(std::shared_ptr<ActionInterval> inner) : inner_(std::move(inner)) {
    if (!inner_) platform::logWarning("Engine", "An easing was given no action; it does nothing");
    setDuration(inner_ ? inner_->duration() : 0);
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void ActionEase::stop() {
    if (inner_) inner_->stop();
    ActionInterval::stop();
}

void ActionEase::detachFromTarget() {
    if (inner_) inner_->detachFromTarget();
    ActionInterval::detachFromTarget();
}

void ActionEase::update(float t) {
    if (inner_ && target()) inner_->update(ease(t));
}

std::shared_ptr<ActionInterval> ActionEase::innerCopy() const {
    return inner_ ? cloneAction(*inner_) : nullptr;
}

std::shared_ptr<ActionInterval> ActionEase::innerReversed() const {
    // Null when the reversed action is not an interval action.
    return inner_ ? std::dynamic_pointer_cast<ActionInterval>(inner_->reverse()) : nullptr;
}

}  // namespace engine
