/*
 * Supplies the back-out curve, which passes 1 before it settles: progress 0.5 becomes about 1.088.
 */
#include "engine/actions/EaseBackOut.h"

#include "engine/actions/EaseBackIn.h"
#include "engine/actions/Easing.h"

namespace engine {

EaseBackOut::EaseBackOut(std::shared_ptr<ActionInterval> inner) : ActionEase(std::move(inner)) {}

std::shared_ptr<EaseBackOut> EaseBackOut::create(std::shared_ptr<ActionInterval> inner) {
    return std::make_shared<EaseBackOut>(std::move(inner));
}

float EaseBackOut::ease(float t) const {
    return easing::backOut(t);
}

std::shared_ptr<Action> EaseBackOut::clone() const {
    return create(innerCopy());
}

// Since 1 - backOut(1 - t) equals backIn(t), the reversed inner action takes the opposite curve;
// null means it cannot be reversed.
std::shared_ptr<FiniteTimeAction> EaseBackOut::reverse() const {
    auto inner = innerReversed();
    return inner ? EaseBackIn::create(std::move(inner)) : nullptr;
}

}  // namespace engine
