/*
 * Slides a node in a straight line from its position at the start to a fixed point; the distance
 * covered, and so the speed, depends on where it starts.
 */
#include "engine/actions/MoveTo.h"

#include "engine/nodes/Node.h"

namespace engine {

MoveTo::MoveTo(float duration, Vec2 position) : to_(position) {
    setDuration(duration);
}

std::shared_ptr<MoveTo> MoveTo::create(float duration, Vec2 position) {
    return std::make_shared<MoveTo>(duration, position);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) from_ = target->position();
}

void MoveTo::update(float t) {
    if (Node* node = target()) node->setPosition(from_ + (to_ - from_) * t);
}

std::shared_ptr<Action> MoveTo::clone() const {
    return create(duration(), to_);
}

}  // namespace engine
