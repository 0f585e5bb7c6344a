/*
 * Blends each colour channel separately, from the colour read at start to a fixed end colour.
 */
#include "engine/actions/TintTo.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes/Node.h"

namespace engine {

namespace {
std::uint8_t mix(std::uint8_t from, std::uint8_t to, float t) {
    // From 200 to 100, t 0.25 gives 175.
    const float v = std::round(from + (float(to) - from) * t);
    // From 0 to 200, a t of 1.5 gives 300, which is held at 255; converting an out-of-range float
    // to a byte is undefined.
    return static_cast<std::uint8_t>(std::clamp(v, 0.f, 255.f));
}
}  // namespace

TintTo::TintTo(float duration, Color3B color) : to_(color) {
    setDuration(duration);
}

std::shared_ptr<TintTo> TintTo::create(float duration, Color3B color) {
    return std::make_shared<TintTo>(duration, color);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) from_ = target->color();
}

void TintTo::update(float t) {
    if (Node* node = target()) {
        node->setColor({mix(from_.r, to_.r, t), mix(from_.g, to_.g, t), mix(from_.b, to_.b, t)});
    }
}

std::shared_ptr<Action> TintTo::clone() const {
    return create(duration(), to_);
}

}  // namespace engine
