/*
 * Scales by the ratio of the first two fingers' distance to a base distance, which is taken again
 * when fingers join or lift or the scale is set.
 */
#include "engine/input/PinchGestureRecognizer.h"

#include <cmath>

namespace engine {

namespace {
constexpr float kMinimumSpread = 1e-3f;
}

float PinchGestureRecognizer::spread() const {
    const auto& t = touches();
    return t.size() < 2 ? 0.f : t[0].location.distance(t[1].location);
}

void PinchGestureRecognizer::rebase() {
    baseScale_ = scale_;
    baseSpread_ = spread();
}

void PinchGestureRecognizer::setScale(float scale) {
    scale_ = scale;
    rebase();
}

void PinchGestureRecognizer::touchBegan(const Touch&) {
    rebase();
}

void PinchGestureRecognizer::touchMoved(const Touch&) {
    const float now = spread();
    // From base scale 1.5 and base distance 100, a distance of 200 gives 3; a tiny base is
    // skipped, as dividing by it would blow up the scale.
    if (baseSpread_ > kMinimumSpread && now > 0) scale_ = baseScale_ * now / baseSpread_;
    if (state() == GestureState::Possible) {
        if (baseSpread_ > 0 && std::fabs(now - baseSpread_) > kGestureMovementThreshold) {
            requestRecognition();
        }
    } else {
        reportChanged();
    }
}

void PinchGestureRecognizer::touchEnded(const Touch&) {
    // Rebased first: with one finger left the base distance is 0, so later moves keep the scale.
    rebase();
    liftedFinger();
}

void PinchGestureRecognizer::resetGesture() {
    scale_ = 1;
    baseScale_ = 1;
    baseSpread_ = 0;
}

}  // namespace engine
