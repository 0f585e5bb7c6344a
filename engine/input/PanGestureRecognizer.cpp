/*
 * Tracks the fingers' centroid against an anchor to get a translation, and keeps timed samples of
 * it for the velocity. When a finger joins or leaves and the gesture goes on, the anchor moves and
 * the translation stays.
 */
#include "engine/input/PanGestureRecognizer.h"

namespace engine {

namespace {
constexpr double kVelocityWindow = 0.1;
}

void PanGestureRecognizer::setTranslation(Vec2 t) {
    const Vec2 shift = t - translation_;
    translation_ = t;
    anchor_ = centroid() - t;
    // Samples shift too, which keeps the velocity: 20 then 30, set to 0, become -10 then 0, still
    // 10 apart.
    for (Sample& s : samples_) s.translation = s.translation + shift;
}

bool PanGestureRecognizer::wantsTouch(const Touch&) const {
    // Extra fingers on a running pan are ignored; on a possible one they make it fail.
    return !isRunning() || touches().size() < maxTouches_;
}

void PanGestureRecognizer::rebase() {
    // At 50 with translation 20 the anchor is 30; a finger joining at 90 puts the centroid at 70
    // and the anchor at 50.
    anchor_ = centroid() - translation_;
}

void PanGestureRecognizer::sample(double time) {
    samples_.push_back({time, translation_});
    // Keep the newest sample at least a window old as the reference.
    while (samples_.size() > 2 && samples_[1].time <= time - kVelocityWindow) samples_.pop_front();
    // At time 0.2 with samples at 0, 0.05, 0.12 and 0.2, the front is now the one at 0.05.
    const Sample& from = samples_.front();
    const double dt = time - from.time;
    if (dt > 0) velocity_ = (translation_ - from.translation) * float(1.0 / dt);
}

void PanGestureRecognizer::touchBegan(const Touch& touch) {
    if (state() == GestureState::Possible && touches().size() > maxTouches_) {
        fail();
        return;
    }
    rebase();
    sample(touch.timestamp);
}

void PanGestureRecognizer::touchMoved(const Touch& touch) {
    translation_ = centroid() - anchor_;
    sample(touch.timestamp);
    if (state() == GestureState::Possible) {
        if (touches().size() >= minTouches_ && translation_.length() > kGestureMovementThreshold) {
            requestRecognition();
        }
    } else {
        reportChanged();
    }
}

void PanGestureRecognizer::touchEnded(const Touch& touch) {
    // A finger that rested before lifting adds a later sample with the same translation, which
    // pulls the velocity towards zero.
    sample(touch.timestamp);
    if (state() == GestureState::Possible) {
        if (touches().empty()) {
            fail();
        } else {
            rebase();
        }
        return;
    }
    if (touches().size() < minTouches_) {
        end();
    } else {
        rebase();
    }
}

void PanGestureRecognizer::resetGesture() {
    anchor_ = {};
    translation_ = {};
    velocity_ = {};
    samples_.clear();
}

}  // namespace engine
