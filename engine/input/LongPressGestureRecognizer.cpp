/*
 * Starts a timer when the required number of fingers is down and asks to begin when either the
 * timer or a touch timestamp shows the time is up.
 */
#include "engine/input/LongPressGestureRecognizer.h"

namespace engine {

bool LongPressGestureRecognizer::wantsTouch(const Touch&) const {
    return state() == GestureState::Possible;
}

bool LongPressGestureRecognizer::pressedLongEnough(double now) const {
    return timing_ && now - pressStart_ >= duration_ - 1e-9;
}

void LongPressGestureRecognizer::pressed() {
    // Cleared so that later touches do not ask again while the request is pending.
    timing_ = false;
    stopTimer();
    requestRecognition();
}

void LongPressGestureRecognizer::touchBegan(const Touch& touch) {
    starts_[touch.id] = touch.location;
    const std::size_t down = touches().size();
    if (down > std::size_t(touchesRequired_)) {
        fail();
    } else if (down == std::size_t(touchesRequired_)) {
        timing_ = true;
        pressStart_ = touch.timestamp;
        startTimer(duration_, [this] { pressed(); });
    }
}

void LongPressGestureRecognizer::touchMoved(const Touch& touch) {
    if (state() == GestureState::Possible) {
        // Time is tested before distance: with the defaults, a move 12 points away at 0.6 s still
        // counts as a press, while at 0.2 s it fails.
        if (pressedLongEnough(touch.timestamp)) {
            pressed();
        } else {
            auto it = starts_.find(touch.id);
            if (it != starts_.end() && touch.location.distance(it->second) > allowableMovement_) {
                fail();
            }
            return;
        }
    }
    reportChanged();
}

void LongPressGestureRecognizer::touchEnded(const Touch& touch) {
    // With a late timer this may begin the press, and end() then follows at once.
    if (state() == GestureState::Possible && pressedLongEnough(touch.timestamp)) pressed();
    if (state() == GestureState::Possible) {
        fail();
    } else {
        end();
    }
}

void LongPressGestureRecognizer::resetGesture() {
    starts_.clear();
    timing_ = false;
    pressStart_ = 0;
}

}  // namespace engine
