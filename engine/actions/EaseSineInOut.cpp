/*
 * Supplies a half cosine wave as the curve, and offers eased() as a short way to wrap an action in
 * it.
 */
#include "engine/actions/EaseSineInOut.h"

#include "engine/actions/Easing.h"

namespace engine {

EaseSineInOut::EaseSineInOut(std::shared_ptr<ActionInterval> inner)
    : ActionEase(std::move(inner)) {}

std::shared_ptr<EaseSineInOut> EaseSineInOut::create(std::shared_ptr<ActionInterval> inner) {
    return std::make_shared<EaseSineInOut>(std::move(inner));
}

std::shared_ptr<EaseSineInOut> eased(std::shared_ptr<ActionInterval> action) {
    return EaseSineInOut::create(std::move(action));
}

float EaseSineInOut::ease(float t) const {
    return easing::sineInOut(t);
}

std::shared_ptr<Action> EaseSineInOut::clone() const {
    return create(innerCopy());
}

// The curve is its own mirror image (0.25 gives about 0.146, 0.75 about 0.854), so the reverse
// keeps this type; null means the inner action cannot be reversed.
std::shared_ptr<FiniteTimeAction> EaseSineInOut::reverse() const {
    auto inner = innerReversed();
    return inner ? EaseSineInOut::create(std::move(inner)) : nullptr;
}

}  // namespace engine
