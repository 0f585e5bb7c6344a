#pragma once

#include <cstddef>
#include <memory>

namespace engine {

class Action;
class Node;

// Runs the actions of every node, one step a frame. Actions on one node update in the order
// they were started. Nodes reach it through their runAction/stopAction... members.
//
// Actions are held here by shared ownership; targets by plain pointer, as a node removes its
// actions when it is cleaned up or destroyed. Any call may come from inside an action's step
// (a callback): removed actions stop at once, actions added during an update take their first
// step in the next one. A removed action is let go of without being finished.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts `action` on `target`. A paused target's actions wait until it is resumed. An
    // action runs on one target at a time: adding one that already runs is refused with a log
    // line (run a clone instead).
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
