/*
 * Moves a node between absolute points with the curve formula of BezierBy. Only the start is read
 * from the node, when the action starts, so starting it elsewhere gives another curve to the same
 * end.
 */
#include "engine/actions/BezierTo.h"

#include "engine/actions/BezierBy.h"
#include "engine/nodes/Node.h"

namespace engine {

BezierTo::BezierTo(float duration, Vec2 control1, Vec2 control2, Vec2 end)
    : control1_(control1), control2_(control2), end_(end) {
    setDuration(duration);
}

std::shared_ptr<BezierTo> BezierTo::create(float duration, Vec2 control1, Vec2 control2, Vec2 end) {
    return std::make_shared<BezierTo>(duration, control1, control2, end);
}

void BezierTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) from_ = target->position();
}

void BezierTo::update(float t) {
    if (Node* node = target()) {
        node->setPosition(BezierBy::pointAt(from_, control1_, control2_, end_, t));
    }
}

// from_ is not passed on; the copy reads its own when it starts.
std::shared_ptr<Action> BezierTo::clone() const {
    return create(duration(), control1_, control2_, end_);
}

}  // namespace engine
