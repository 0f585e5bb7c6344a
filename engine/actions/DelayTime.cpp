/*
 * Adds nothing to the inherited timing but a duration, so a reversed pause is just another pause
 * of the same length.
 */
#include "engine/actions/DelayTime.h"

namespace engine {

DelayTime::DelayTime(float duration) {
    setDuration(duration);
}

std::shared_ptr<DelayTime> DelayTime::create(float duration) {
    return std::make_shared<DelayTime>(duration);
}

std::shared_ptr<Action> DelayTime::clone() const {
    return create(duration());
}

std::shared_ptr<FiniteTimeAction> DelayTime::reverse() const {
    return create(duration());
}

}  // namespace engine
