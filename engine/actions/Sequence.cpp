/*
 * Lays child actions end to end on one timeline and turns the sequence's progress into that of the
 * child in hand. The constructor records where each child begins; update walks forward from
 * current_, starting, finishing and stopping children as time passes them. Stopping or detaching
 * reaches only the child in hand, because earlier ones are already stopped and later ones not yet
 * started.
 */
#include "engine/actions/Sequence.h"

#include "platform/log/Log.h"

namespace engine {

Sequence::Sequence(std::vector<std::shared_ptr<FiniteTimeAction>> actions) {
    float total = 0;
    for (auto& a : actions) {
        if (!a) {
            platform::logWarning("Engine", "A sequence was given a null action; it is left out");
            continue;
        }
        // Grows in step with actions_, so one index serves both: durations 1 and 3 give starts 0
        // and 1 and a total of 4.
        starts_.push_back(total);
        total += a->duration();
        actions_.push_back(std::move(a));
    }
    setDuration(total);
}

std::shared_ptr<Sequence> Sequence::create(std::vector<std::shared_ptr<FiniteTimeAction>> actions) {
    return std::make_shared<Sequence>(std::move(actions));
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

void Sequence::detachFromTarget() {
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->detachFromTarget();
    currentStarted_ = false;
    ActionInterval::detachFromTarget();
}

void Sequence::update(float t) {
    if (!target()) return;
    const float time = t * duration();
    const unsigned run = runId();
    // With durations 1 and 3, t 0.5 is time 2: the first child is finished and stopped, then the
    // second gets (2 - 1) / 3.
    while (current_ < actions_.size()) {
        FiniteTimeAction* action = actions_[current_].get();
        const float begin = starts_[current_];
        const float length = action->duration();
        const bool last = current_ + 1 == actions_.size();
        if (!currentStarted_) {
            action->startWithTarget(target());
            currentStarted_ = true;
        }
        if (last) {
            // The last one stays current until the sequence stops, so that an easing's
            // overshoot past the end reaches it.
            if (length > 0) {
                action->update((time - begin) / length);
            } else if (t >= 1) {
                action->update(1);
            }
            return;
        }
        if (time < begin + length) {
            if (length > 0) action->update((time - begin) / length);
            return;
        }
        action->update(1);
        // After an interruption current_ may belong to another run, so it must not be moved on
        // here.
        if (interrupted(run)) return;
        action->stop();
        currentStarted_ = false;
        ++current_;
    }
}

std::shared_ptr<Action> Sequence::clone() const {
    std::vector<std::shared_ptr<FiniteTimeAction>> copies;
    copies.reserve(actions_.size());
    // Children carry their own running state, so the copy needs its own set.
    for (const auto& a : actions_) copies.push_back(cloneAction(*a));
    return create(std::move(copies));
}

std::shared_ptr<FiniteTimeAction> Sequence::reverse() const {
    std::vector<std::shared_ptr<FiniteTimeAction>> reversed;
    reversed.reserve(actions_.size());
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        auto r = (*it)->reverse();
        if (!r) return nullptr;
        reversed.push_back(std::move(r));
    }
    return create(std::move(reversed));
}

}  // namespace engine
