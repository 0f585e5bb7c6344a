/*
 * Starts all child actions together and gives each the spawn's elapsed time scaled to its own
 * length. The flags in running_ mark children still owed a stop: startWithTarget sets them, and
 * they are cleared as children finish in update, or when stop or detachFromTarget ends the rest.
 */
#include "engine/actions/Spawn.h"

#include <algorithm>

#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "platform/log/Log.h"

namespace engine {

Spawn::Spawn(std::vector<std::shared_ptr<FiniteTimeAction>> actions) {
    float longest = 0;
    for (auto& a : actions) {
        if (!a) {
            platform::logWarning("Engine", "A spawn was given a null action; it is left out");
            continue;
        }
        longest = std::max(longest, a->duration());
        actions_.push_back(std::move(a));
    }
    // Sized after nulls are dropped, so both vectors share one index.
    running_.assign(actions_.size(), false);
    setDuration(longest);
}

std::shared_ptr<Spawn> Spawn::create(std::vector<std::shared_ptr<FiniteTimeAction>> actions) {
    return std::make_shared<Spawn>(std::move(actions));
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        actions_[i]->startWithTarget(target);
        running_[i] = true;
    }
}

void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (running_[i]) actions_[i]->stop();
        running_[i] = false;
    }
    ActionInterval::stop();
}

void Spawn::detachFromTarget() {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (running_[i]) actions_[i]->detachFromTarget();
        running_[i] = false;
    }
    ActionInterval::detachFromTarget();
}

void Spawn::update(float t) {
    if (!target()) return;
    const float time = t * duration();
    const unsigned run = runId();
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (!running_[i]) continue;
        FiniteTimeAction* action = actions_[i].get();
        const float length = action->duration();
        // With lengths 1 and 2, t 0.75 is time 1.5: the first child gets its final update and is
        // stopped, the second gets 0.75.
        if (length < duration() && time >= length) {
            action->update(1);
            // After an interruption the flags may describe another run, so neither the child nor
            // its flag is touched.
            if (interrupted(run)) return;
            action->stop();
            running_[i] = false;
            continue;
        }
        // The longest ones stay running until the spawn stops, so that an easing's overshoot
        // past the end reaches them.
        if (length > 0) {
            action->update(time / length);
        } else if (t >= 1) {
            // Reached when the spawn itself has no length; an instant child in a longer spawn is
            // finished above, on the first update at time 0 or later.
            action->update(1);
        }
        if (interrupted(run)) return;
    }
}

std::shared_ptr<Action> Spawn::clone() const {
    std::vector<std::shared_ptr<FiniteTimeAction>> copies;
    copies.reserve(actions_.size());
    for (const auto& a : actions_) copies.push_back(cloneAction(*a));
    return create(std::move(copies));
}

std::shared_ptr<FiniteTimeAction> Spawn::reverse() const {
    std::vector<std::shared_ptr<FiniteTimeAction>> reversed;
    reversed.reserve(actions_.size());
    for (const auto& a : actions_) {
        auto r = a->reverse();
        if (!r) return nullptr;
        // A child that ended early must begin late when reversed: with lengths 1 and 2, the
        // shorter one waits 1 and then runs for 1.
        if (a->duration() < duration()) {
            r = Sequence::create(DelayTime::create(duration() - a->duration()), std::move(r));
        }
        reversed.push_back(std::move(r));
    }
    return create(std::move(reversed));
}

}  // namespace engine
