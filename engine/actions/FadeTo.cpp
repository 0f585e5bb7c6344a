/*
 * Blends from the opacity read when the action starts to a fixed one, working each value out from
 * progress and not from the previous frame.
 */
#include "engine/actions/FadeTo.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes/Node.h"

namespace engine {

FadeTo::FadeTo(float duration, std::uint8_t opacity) : to_(opacity) {
    setDuration(duration);
}

std::shared_ptr<FadeTo> FadeTo::create(float duration, std::uint8_t opacity) {
    return std::make_shared<FadeTo>(duration, opacity);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) from_ = target->opacity();
}

void FadeTo::update(float t) {
    Node* node = target();
    if (!node) return;
    // Easings may overshoot: clamp to the byte range.
    const float o = std::round(from_ + (float(to_) - from_) * t);
    // The clamp must come before the cast, which is undefined for values out of range: 0 to 255 at
    // t = 1.2 gives 306, stored as 255.
    node->setOpacity(static_cast<std::uint8_t>(std::clamp(o, 0.f, 255.f)));
}

std::shared_ptr<Action> FadeTo::clone() const {
    return create(duration(), to_);
}

}  // namespace engine
