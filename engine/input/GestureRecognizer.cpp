/*
 * Keeps the state and finger list that the concrete recognisers share. The view hands fingers to
 * the deliver functions, which update touches_ and then call the touch hooks; a hook that has seen
 * enough calls requestRecognition(), and the view answers by notifying, holding back or failing
 * the recogniser. Once ended, cancelled or failed, it ignores fingers until reset() makes it
 * Possible again.
 */
#include "engine/input/GestureRecognizer.h"

#include <algorithm>

#include "engine/input/GestureView.h"
#include "platform/app/Services.h"
#include "platform/log/Log.h"

namespace engine {

GestureRecognizer::~GestureRecognizer() {
    stopTimer();
}

void GestureRecognizer::addTarget(Action action) {
    // An empty function is dropped here because notify() calls its targets unchecked, and calling
    // an empty std::function throws.
    if (action) targets_.push_back(std::move(action));
}

void GestureRecognizer::requireToFail(const std::shared_ptr<GestureRecognizer>& other) {
    if (other && other.get() != this) requiredToFail_.push_back(other);
}

bool GestureRecognizer::waitsFor(const GestureRecognizer& other) const {
    return std::any_of(requiredToFail_.begin(), requiredToFail_.end(),
                       [&other](const auto& weak) { return weak.lock().get() == &other; });
}

void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled) return;
    // Actions run by cancel() may drop the last outside reference; this one keeps the object alive
    // for the use of view_ below.
    auto keep = weak_from_this().lock();
    if (isRunning()) {
        cancel();
    } else if (state_ == GestureState::Possible &&
               (!touches_.empty() || pending_ || awaitingMoreTouches())) {
        // Failing releases those that wait for this one; an idle recogniser just stays Possible.
        fail();
    }
    if (view_) view_->settle();
}

Vec2 GestureRecognizer::centroid() const {
    if (touches_.empty()) return lastLocation_;
    Vec2 sum;
    for (const Touch& t : touches_) sum = sum + t.location;
    return sum * (1.f / float(touches_.size()));
}

Vec2 GestureRecognizer::location() const {
    return centroid();
}

Vec2 GestureRecognizer::locationOfTouch(std::size_t index) const {
    if (index >= touches_.size()) {
        platform::logWarning("Engine", "Gesture has %zu touches, none at index %zu",
                             touches_.size(), index);
        return location();
    }
    return touches_[index].location;
}

void GestureRecognizer::notify(GestureState state) {
    // Set first so that actions read the new state; the copied list below lets an action add
    // targets during the loop.
    state_ = state;
    auto keep = weak_from_this().lock();
    for (const Action& action : std::vector(targets_)) action(*this);
}

void GestureRecognizer::requestRecognition() {
    if (state_ != GestureState::Possible || pending_) return;
    if (view_) view_->recognitionRequested(*this);
}

void GestureRecognizer::reportChanged() {
    if (isRunning()) notify(GestureState::Changed);
}

void GestureRecognizer::end() {
    if (!isRunning()) return;
    stopTimer();
    // Taken before the list is emptied, so location() still answers once the fingers are gone.
    lastLocation_ = centroid();
    touches_.clear();
    notify(GestureState::Ended);
}

void GestureRecognizer::cancel() {
    if (!isRunning()) return;
    stopTimer();
    lastLocation_ = centroid();
    touches_.clear();
    notify(GestureState::Cancelled);
}

void GestureRecognizer::liftedFinger() {
    if (!touches().empty()) {
        reportChanged();
    } else if (state() == GestureState::Possible) {
        fail();
    } else {
        end();
    }
}

void GestureRecognizer::fail() {
    if (state_ != GestureState::Possible) return;
    stopTimer();
    lastLocation_ = centroid();
    touches_.clear();
    pending_ = false;
    // Set before the view is told, as its check of waiting recognisers reads this state. No action
    // of this recogniser runs for a failure.
    state_ = GestureState::Failed;
    if (view_) view_->recognizerFailed(*this);
}

void GestureRecognizer::touchCancelled(const Touch&) {
    if (isRunning()) {
        cancel();
    } else {
        fail();
    }
}

void GestureRecognizer::startTimer(double seconds, std::function<void()> fn) {
    stopTimer();
    platform::RunLoop* loop = platform::Services::current().runLoop;
    if (!loop) {
        platform::logWarning("Engine", "No run loop: a gesture cannot time itself");
        return;
    }
    timerLoop_ = loop;
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    // An object not owned by a shared pointer has an empty weak one from the start; the flag tells
    // that apart from an owner that has gone.
    const bool shared = !weak.expired();
    timer_ = loop->callAfter(seconds, this, [this, weak, shared, fn = std::move(fn)] {
        auto keep = weak.lock();
        if (shared && !keep) return;
        // Cleared before fn(), which may start a new timer whose id must stay.
        timer_ = 0;
        fn();
        // With all fingers up no touch event may follow to reset the recognisers, so the timer
        // call does it.
        if (view_) view_->settle();
    });
}

void GestureRecognizer::stopTimer() {
    // A loop that is no longer installed may be gone; the call itself checks we are alive.
    if (timer_ != 0 && timerLoop_ == platform::Services::current().runLoop) {
        timerLoop_->cancel(timer_);
    }
    timer_ = 0;
}

void GestureRecognizer::deliverBegan(const Touch& touch) {
    if (!enabled_ || (state_ != GestureState::Possible && !isRunning())) return;
    if (delegate_ && !delegate_->shouldReceiveTouch(*this, touch)) return;
    if (!wantsTouch(touch)) return;
    touches_.push_back(touch);
    // Ids stay here after a lift, and one that comes down again is kept once.
    if (std::find(touchIds_.begin(), touchIds_.end(), touch.id) == touchIds_.end()) {
        touchIds_.push_back(touch.id);
    }
    touchBegan(touch);
}

void GestureRecognizer::deliverMoved(const Touch& touch) {
    if (state_ != GestureState::Possible && !isRunning()) return;
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&touch](const Touch& t) { return t.id == touch.id; });
    if (it == touches_.end()) return;
    *it = touch;
    touchMoved(touch);
}

void GestureRecognizer::deliverEnded(const Touch& touch, bool cancelled) {
    if (state_ != GestureState::Possible && !isRunning()) return;
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&touch](const Touch& t) { return t.id == touch.id; });
    if (it == touches_.end()) return;
    if (cancelled) {
        touchCancelled(touch);
        return;
    }
    if (!(it->location == touch.location)) {
        *it = touch;
        touchMoved(touch);
        // touchMoved() may have emptied the list, so the old iterator cannot be used.
        it = std::find_if(touches_.begin(), touches_.end(),
                          [&touch](const Touch& t) { return t.id == touch.id; });
        if (it == touches_.end()) return;  // the move settled the gesture
    }
    // The last finger to lift leaves its own position; otherwise the rest count: of fingers at
    // (0,0) and (10,0), lifting the second gives (0,0).
    lastLocation_ = centroid();
    touches_.erase(it);
    if (!touches_.empty()) lastLocation_ = centroid();
    touchEnded(touch);
}

// Runs no actions, and keeps targets, delegate, requirements and the enabled flag.
void GestureRecognizer::reset() {
    stopTimer();
    state_ = GestureState::Possible;
    pending_ = false;
    touches_.clear();
    recognizedTouches_.clear();
    touchIds_.clear();
    resetGesture();
}

}  // namespace engine
