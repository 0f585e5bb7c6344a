/*
 * Adds up the changes in angle of the line through the first two fingers, and asks to begin when
 * the turn is large enough for their distance.
 */
#include "engine/input/RotationGestureRecognizer.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {

float angleOf(const std::vector<Touch>& t) {
    const Vec2 d = t[1].location - t[0].location;
    return std::atan2(d.y, d.x);  // view y grows downwards: clockwise on screen is positive
}

}  // namespace

void RotationGestureRecognizer::rebase() {
    paired_ = touches().size() >= 2;
    if (paired_) lastAngle_ = angleOf(touches());
}

void RotationGestureRecognizer::touchBegan(const Touch&) {
    rebase();
}

void RotationGestureRecognizer::touchMoved(const Touch&) {
    if (paired_) {
        const float angle = angleOf(touches());
        float delta = angle - lastAngle_;
        constexpr float pi = std::numbers::pi_v<float>;
        // Handles crossing the half turn: from 3.1 to -3.1 reads as -6.2, which becomes about
        // 0.08.
        if (delta > pi) delta -= 2 * pi;
        if (delta < -pi) delta += 2 * pi;
        lastAngle_ = angle;
        rotation_ += delta;
        turned_ += delta;
    }
    if (state() == GestureState::Possible) {
        const float radius =
            paired_ ? touches()[0].location.distance(touches()[1].location) / 2 : 0;
        // Tests the arc at half the fingers' distance: 100 points apart, 0.2 radians gives 10, not
        // yet enough, and 0.21 gives 10.5.
        if (std::fabs(turned_) * radius > kGestureMovementThreshold) requestRecognition();
    } else {
        reportChanged();
    }
}

void RotationGestureRecognizer::touchEnded(const Touch&) {
    // Takes the angle of the pair now left, so the change of fingers adds no turn.
    rebase();
    liftedFinger();
}

void RotationGestureRecognizer::resetGesture() {
    rotation_ = 0;
    turned_ = 0;
    lastAngle_ = 0;
    paired_ = false;
}

}  // namespace engine
