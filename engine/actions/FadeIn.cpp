/*
 * A FadeTo with its end fixed at 255; the reverse goes to 0, not to the opacity the node had
 * before.
 */
#include "engine/actions/FadeIn.h"

#include "engine/actions/FadeOut.h"

namespace engine {

FadeIn::FadeIn(float duration) : FadeTo(duration, 255) {}

std::shared_ptr<FadeIn> FadeIn::create(float duration) {
    return std::make_shared<FadeIn>(duration);
}

std::shared_ptr<Action> FadeIn::clone() const {
    return create(duration());
}

std::shared_ptr<FiniteTimeAction> FadeIn::reverse() const {
    return FadeOut::create(duration());
}

}  // namespace engine
