/*
 * A FadeTo with its end fixed at 0; the reverse goes to 255, not to the opacity the node had
 * before.
 */
#include "engine/actions/FadeOut.h"

#include "engine/actions/FadeIn.h"

namespace engine {

FadeOut::FadeOut(float duration) : FadeTo(duration, 0) {}

std::shared_ptr<FadeOut> FadeOut::create(float duration) {
    return std::make_shared<FadeOut>(duration);
}

std::shared_ptr<Action> FadeOut::clone() const {
    return create(duration());
}

std::shared_ptr<FiniteTimeAction> FadeOut::reverse() const {
    return FadeIn::create(duration());
}

}  // namespace engine
