/*
 * Binds an action to its target; starting and detaching bump runId_, stopping only clears target_.
 */
#include "engine/actions/Action.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    target_ = target;
    ++runId_;
}

void Action::stop() {
    target_ = nullptr;
}

void Action::detachFromTarget() {
    target_ = nullptr;
    ++runId_;
}

}  // namespace engine
