/*
 * Slides a node in a straight line from the position captured at the start. Each update sets the
 * whole position, so any change made to it elsewhere during the move is overwritten.
 */
#include "engine/actions/MoveBy.h"

#include "engine/nodes/Node.h"

namespace engine {

MoveBy::MoveBy(float duration, Vec2 delta) : delta_(delta) {
    setDuration(duration);
}

std::shared_ptr<MoveBy> MoveBy::create(float duration, Vec2 delta) {
    return std::make_shared<MoveBy>(duration, delta);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) from_ = target->position();
}

void MoveBy::update(float t) {
    if (Node* node = target()) node->setPosition(from_ + delta_ * t);
}

std::shared_ptr<Action> MoveBy::clone() const {
    return create(duration(), delta_);
}

// (5, 0) becomes (-5, 0), counted from wherever the node is when the reverse starts.
std::shared_ptr<FiniteTimeAction> MoveBy::reverse() const {
    return create(duration(), delta_ * -1.f);
}

}  // namespace engine
