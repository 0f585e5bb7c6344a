#include "engine/actions/ActionManager.h"

namespace engine {

// Placeholder until the actions land: nothing runs.
struct ActionManager::Impl {};

ActionManager::ActionManager() : impl_(std::make_unique<Impl>()) {}
ActionManager::~ActionManager() = default;
void ActionManager::addAction(std::shared_ptr<Action>, Node*, bool) {}
void ActionManager::removeAllActionsFromTarget(Node*) {}
void ActionManager::removeAction(Action*) {}
void ActionManager::removeActionByTag(int, Node*) {}
std::shared_ptr<Action> ActionManager::getActionByTag(int, Node*) const {
    return nullptr;
}
std::size_t ActionManager::numberOfRunningActionsInTarget(Node*) const {
    return 0;
}
void ActionManager::pauseTarget(Node*) {}
void ActionManager::resumeTarget(Node*) {}
void ActionManager::update(float) {}

}  // namespace engine
