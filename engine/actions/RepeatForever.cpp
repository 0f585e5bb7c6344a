#include "engine/actions/RepeatForever.h"

#include <cmath>

#include "engine/actions/ActionInterval.h"
#include "platform/log/Log.h"

namespace engine {

namespace {
// A frame far longer than the loop (the app was suspended) runs this many whole loops at
// most; the rest of its time is dropped.
constexpr int kMaxLoopsPerStep = 100;
}  // namespace

RepeatForever::RepeatForever(std::shared_ptr<ActionInterval> inner) : inner_(std::move(inner)) {
    if (!inner_)
        platform::logWarning("Engine", "A repeat-forever was given a null action; it does nothing");
}

std::shared_ptr<RepeatForever> RepeatForever::create(std::shared_ptr<ActionInterval> inner) {
    return std::make_shared<RepeatForever>(std::move(inner));
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_) inner_->stop();
    Action::stop();
}

void RepeatForever::detachFromTarget() {
    if (inner_) inner_->detachFromTarget();
    Action::detachFromTarget();
}

void RepeatForever::step(float dt) {
    if (!inner_ || !target()) return;
    const unsigned run = runId();
    inner_->step(dt);
    for (int loops = 0; !interrupted(run) && inner_->isDone(); ++loops) {
        const float length = inner_->duration();
        float excess = inner_->elapsed() - length;
        inner_->stop();
        inner_->startWithTarget(target());
        // A loop that takes no time runs once a frame.
        if (length <= 0) return;
        if (loops >= kMaxLoopsPerStep) excess = std::fmod(excess, length);
        inner_->step(0);
        if (interrupted(run)) return;
        inner_->step(excess);
    }
}

std::shared_ptr<Action> RepeatForever::clone() const {
    return create(inner_ ? cloneAction(*inner_) : nullptr);
}

}  // namespace engine
