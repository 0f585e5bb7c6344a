/*
 * Supplies the first quarter of a sine as the curve: progress 0.5 becomes about 0.707.
 */
#include "engine/actions/EaseSineOut.h"

#include "engine/actions/EaseSineIn.h"
#include "engine/actions/Easing.h"

namespace engine {

EaseSineOut::EaseSineOut(std::shared_ptr<ActionInterval> inner) : ActionEase(std::move(inner)) {}

std::shared_ptr<EaseSineOut> EaseSineOut::create(std::shared_ptr<ActionInterval> inner) {
    return std::make_shared<EaseSineOut>(std::move(inner));
}

float EaseSineOut::ease(float t) const {
    return easing::sineOut(t);
}

std::shared_ptr<Action> EaseSineOut::clone() const {
    return create(innerCopy());
}

// Since 1 - sineOut(1 - t) equals sineIn(t), the reversed inner action takes the opposite curve;
// null means it cannot be reversed.
std::shared_ptr<FiniteTimeAction> EaseSineOut::reverse() const {
    auto inner = innerReversed();
    return inner ? EaseSineIn::create(std::move(inner)) : nullptr;
}

}  // namespace engine
