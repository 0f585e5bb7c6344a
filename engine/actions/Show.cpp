/*
 * Turns the target's visibility on in one step, and reverses to a new Hide.
 */
#include "engine/actions/Show.h"

#include "engine/actions/Hide.h"
#include "engine/nodes/Node.h"

namespace engine {

void Show::perform() {
    target()->setVisible(true);
}

std::shared_ptr<Action> Show::clone() const {
    return create();
}

std::shared_ptr<FiniteTimeAction> Show::reverse() const {
    return Hide::create();
}

}  // namespace engine
