#include "engine/actions/RotateTo.h"

#include <cmath>

#include "engine/nodes/Node.h"

namespace engine {

RotateTo::RotateTo(float duration, float degrees) : to_(degrees) {
    setDuration(duration);
}

std::shared_ptr<RotateTo> RotateTo::create(float duration, float degrees) {
    return std::make_shared<RotateTo>(duration, degrees);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    // Within one turn of zero, so that from a small angle the end angle is the one asked for.
    from_ = std::fmod(target->rotation(), 360.f);
    diff_ = std::fmod(to_ - from_, 360.f);
    if (diff_ > 180) diff_ -= 360;
    if (diff_ < -180) diff_ += 360;
}

void RotateTo::update(float t) {
    if (Node* node = target()) node->setRotation(from_ + diff_ * t);
}

std::shared_ptr<Action> RotateTo::clone() const {
    return create(duration(), to_);
}

}  // namespace engine
