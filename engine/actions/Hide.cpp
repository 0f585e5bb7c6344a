/*
 * Turns visibility off; the reverse is Show even if the node was already hidden.
 */
#include "engine/actions/Hide.h"

#include "engine/actions/Show.h"
#include "engine/nodes/Node.h"

namespace engine {

void Hide::perform() {
    target()->setVisible(false);
}

std::shared_ptr<Action> Hide::clone() const {
    return create();
}

std::shared_ptr<FiniteTimeAction> Hide::reverse() const {
    return Show::create();
}

}  // namespace engine
