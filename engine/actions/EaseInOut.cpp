/*
 * Supplies a power curve whose two halves mirror each other, with the exponent kept per action.
 */
#include "engine/actions/EaseInOut.h"

#include "engine/actions/Easing.h"

namespace engine {

EaseInOut::EaseInOut(std::shared_ptr<ActionInterval> inner, float rate)
    : ActionEase(std::move(inner)), rate_(rate) {}

std::shared_ptr<EaseInOut> EaseInOut::create(std::shared_ptr<ActionInterval> inner, float rate) {
    return std::make_shared<EaseInOut>(std::move(inner), rate);
}

float EaseInOut::ease(float t) const {
    return easing::inOut(t, rate_);
}

std::shared_ptr<Action> EaseInOut::clone() const {
    return create(innerCopy(), rate_);
}

// The mirrored halves let the reverse keep this type and rate: at rate 2, 0.25 gives 0.125 and
// 0.75 gives 0.875.
std::shared_ptr<FiniteTimeAction> EaseInOut::reverse() const {
    auto inner = innerReversed();
    return inner ? EaseInOut::create(std::move(inner), rate_) : nullptr;
}

}  // namespace engine
