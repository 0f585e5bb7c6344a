/*
 * Supplies the back-in curve, which dips below zero early on: progress 0.5 becomes about -0.088.
 */
#include "engine/actions/EaseBackIn.h"

#include "engine/actions/EaseBackOut.h"
#include "engine/actions/Easing.h"

namespace engine {

EaseBackIn::EaseBackIn(std::shared_ptr<ActionInterval> inner) : ActionEase(std::move(inner)) {}

std::shared_ptr<EaseBackIn> EaseBackIn::create(std::shared_ptr<ActionInterval> inner) {
    return std::make_shared<EaseBackIn>(std::move(inner));
}

float EaseBackIn::ease(float t) const {
    return easing::backIn(t);
}

std::shared_ptr<Action> EaseBackIn::clone() const {
    return create(innerCopy());
}

// Since 1 - backIn(1 - t) equals backOut(t), the reversed inner action takes the opposite curve;
// null means it cannot be reversed.
std::shared_ptr<FiniteTimeAction> EaseBackIn::reverse() const {
    auto inner = innerReversed();
    return inner ? EaseBackOut::create(std::move(inner)) : nullptr;
}

}  // namespace engine
