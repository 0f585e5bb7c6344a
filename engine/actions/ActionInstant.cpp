#include "engine/actions/ActionInstant.h"

namespace engine {

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float /*dt*/) {
    update(1);
}

void ActionInstant::update(float /*t*/) {
    if (done_ || !target()) return;
    // Marked first: perform() may run a callback that restarts this very action.
    done_ = true;
    perform();
}

}  // namespace engine
