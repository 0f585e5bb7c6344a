/*
 * Counts taps across several touch sequences and asks for recognition at the last required lift.
 * touchBegan records where each finger started, touchMoved fails the gesture when one strays too
 * far, and touchEnded judges the tap only once touches() is empty. Between taps a timer fails the
 * gesture if no further touch stops it.
 */
#include "engine/input/TapGestureRecognizer.h"

namespace engine {

void TapGestureRecognizer::touchBegan(const Touch& touch) {
    stopTimer();
    if (taps_ > 0 && touch.timestamp - lastLift_ > kMaximumTapInterval + 1e-9) {
        fail();
        return;
    }
    starts_[touch.id] = touch.location;
    lifted_.push_back(touch);
    mostTouches_ = std::max(mostTouches_, touches().size());
    // Too many fingers fail at once, but too few can be told only at the last lift, since another
    // finger may still join.
    if (mostTouches_ > std::size_t(touchesRequired_)) fail();
}

void TapGestureRecognizer::touchMoved(const Touch& touch) {
    auto it = starts_.find(touch.id);
    if (it != starts_.end() && touch.location.distance(it->second) > kGestureMovementThreshold) {
        fail();
    }
}

void TapGestureRecognizer::touchEnded(const Touch& touch) {
    for (Touch& t : lifted_) {
        if (t.id == touch.id) t = touch;
    }
    if (!touches().empty()) return;
    const bool complete = mostTouches_ == std::size_t(touchesRequired_);
    mostTouches_ = 0;
    starts_.clear();
    std::vector<Touch> lifted = std::move(lifted_);
    lifted_.clear();
    if (!complete) {
        fail();
        return;
    }
    if (++taps_ >= tapsRequired_) {
        setRecognizedTouches(std::move(lifted));
        requestRecognition();
        return;
    }
    lastLift_ = touch.timestamp;
    startTimer(kMaximumTapInterval, [this] { fail(); });
}

void TapGestureRecognizer::resetGesture() {
    taps_ = 0;
    mostTouches_ = 0;
    starts_.clear();
    lifted_.clear();
    lastLift_ = 0;
}

}  // namespace engine
