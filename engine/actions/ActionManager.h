#pragma once

#include <memory>

namespace engine {

class Action;
class Node;

// Runs the actions of every node, one step a frame. Actions on one node update in the order
// they were started. Nodes reach it through their runAction/stopAction... members.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts `action` on `target`. A paused target's actions wait until it is resumed.
    void addAction(std::shared_ptr<Action> action, Node* target, bool paused);
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    // Stops the first action of `target` with `tag`.
    void removeActionByTag(int tag, Node* target);
    std::shared_ptr<Action> getActionByTag(int tag, Node* target) const;
    std::size_t numberOfRunningActionsInTarget(Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
