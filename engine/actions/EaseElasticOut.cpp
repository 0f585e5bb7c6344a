/*
 * Supplies the elastic curve with a period kept per action; a period of zero or less leaves
 * progress unchanged.
 */
#include "engine/actions/EaseElasticOut.h"

#include "engine/actions/Easing.h"

namespace engine {

EaseElasticOut::EaseElasticOut(std::shared_ptr<ActionInterval> inner, float period)
    : ActionEase(std::move(inner)), period_(period) {}

std::shared_ptr<EaseElasticOut> EaseElasticOut::create(std::shared_ptr<ActionInterval> inner,
                                                       float period) {
    return std::make_shared<EaseElasticOut>(std::move(inner), period);
}

float EaseElasticOut::ease(float t) const {
    return easing::elasticOut(t, period_);
}

// The period has to be passed on, or the copy would use the default of 0.3.
std::shared_ptr<Action> EaseElasticOut::clone() const {
    return create(innerCopy(), period_);
}

}  // namespace engine
