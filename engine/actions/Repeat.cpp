/*
 * Maps its own progress onto back-to-back runs of one inner action. Starting it starts the first
 * run; update then finishes and restarts the inner action at each boundary, counting ended runs in
 * completed_. The inner action is stopped or detached only while innerStarted_ is set.
 */
#include "engine/actions/Repeat.h"

#include "platform/log/Log.h"

namespace engine {

Repeat::Repeat(std::shared_ptr<FiniteTimeAction> inner, unsigned times)
    : inner_(std::move(inner)), times_(times) {
    if (!inner_) {
        platform::logWarning("Engine", "A repeat was given a null action; it does nothing");
        // With no runs innerStarted_ stays false, which keeps the other methods off the null
        // pointer.
        times_ = 0;
    }
    setDuration(inner_ ? inner_->duration() * times_ : 0);
}

std::shared_ptr<Repeat> Repeat::create(std::shared_ptr<FiniteTimeAction> inner, unsigned times) {
    return std::make_shared<Repeat>(std::move(inner), times);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    innerStarted_ = times_ > 0;
    if (innerStarted_) inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (innerStarted_) inner_->stop();
    innerStarted_ = false;
    ActionInterval::stop();
}

void Repeat::detachFromTarget() {
    if (innerStarted_) inner_->detachFromTarget();
    innerStarted_ = false;
    ActionInterval::detachFromTarget();
}

void Repeat::update(float t) {
    if (!innerStarted_ || !target()) return;
    const unsigned run = runId();
    const float length = inner_->duration();
    const float loops = t * times_;
    // Every run a long frame jumps over is finished and restarted in turn.
    while (completed_ + 1 < times_ && (length > 0 ? loops >= completed_ + 1 : t >= 1)) {
        inner_->update(1);
        // The inner update may run a callback that stops this action; going on would start the
        // inner one again.
        if (interrupted(run)) return;
        inner_->stop();
        ++completed_;
        inner_->startWithTarget(target());
    }
    if (length > 0) {
        // With three runs, t = 0.5 gives loops = 1.5: one run is complete and the next is at 0.5.
        // The last run is not restarted, so t = 1 gives 3 - 2 = 1.
        inner_->update(loops - completed_);
    } else if (t >= 1) {
        inner_->update(1);
    }
}

std::shared_ptr<Action> Repeat::clone() const {
    return create(inner_ ? cloneAction(*inner_) : nullptr, times_);
}

std::shared_ptr<FiniteTimeAction> Repeat::reverse() const {
    // An empty repeat reverses to another empty one, as null would mean it cannot be reversed.
    if (!inner_) return create(nullptr, 0);
    auto r = inner_->reverse();
    return r ? create(std::move(r), times_) : nullptr;
}

}  // namespace engine
