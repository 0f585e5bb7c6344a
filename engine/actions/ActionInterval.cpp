/*
 * Turns frame times into the progress that update() receives.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>

namespace engine {

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0;
    } else {
        elapsed_ += dt;
    }
    const float d = duration();
    // With duration 2 and steps of 0.5, update() gets 0, 0.25, 0.5; zero duration skips the
    // division and gets 1.
    update(d > 0 ? std::clamp(elapsed_ / d, 0.f, 1.f) : 1.f);
}

bool ActionInterval::isDone() const {
    return !firstTick_ && elapsed_ >= duration();
}

}  // namespace engine
