/*
 * Supplies the first quarter of a cosine, turned over, as the curve: progress 0.5 becomes about
 * 0.293.
 */
#include "engine/actions/EaseSineIn.h"

#include "engine/actions/EaseSineOut.h"
#include "engine/actions/Easing.h"

namespace engine {

EaseSineIn::EaseSineIn(std::shared_ptr<ActionInterval> inner) : ActionEase(std::move(inner)) {}

std::shared_ptr<EaseSineIn> EaseSineIn::create(std::shared_ptr<ActionInterval> inner) {
    return std::make_shared<EaseSineIn>(std::move(inner));
}

float EaseSineIn::ease(float t) const {
    return easing::sineIn(t);
}

std::shared_ptr<Action> EaseSineIn::clone() const {
    return create(innerCopy());
}

// Since 1 - sineIn(1 - t) equals sineOut(t), the reversed inner action takes the opposite curve;
// null means it cannot be reversed.
std::shared_ptr<FiniteTimeAction> EaseSineIn::reverse() const {
    auto inner = innerReversed();
    return inner ? EaseSineOut::create(std::move(inner)) : nullptr;
}

}  // namespace engine
