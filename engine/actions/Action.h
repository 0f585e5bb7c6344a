#pragma once

#include <memory>

namespace engine {

class ActionManager;
class Node;

// Something that changes a node over time. An action is started on a target, stepped once a
// frame by the action manager until it is done, then stopped. Containers (sequences, repeats,
// easings) drive their inner actions through update() instead of step().
class Action {
public:
    static constexpr int kInvalidTag = -1;

    Action() = default;
    virtual ~Action() = default;
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    Node* target() const { return target_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Resets the action's progress and binds it to `target`.
    virtual void startWithTarget(Node* target);
    // Called once the action is done; it lets go of its target.
    virtual void stop();
    // Lets go of the target without finishing: the action was taken off its node (stopped,
    // or the node went away) and must not touch it again. Containers pass it on.
    virtual void detachFromTarget();
    // Advances by `dt` seconds.
    virtual void step(float dt) = 0;
    // Sets the state at progress `t` (0 = start, 1 = end; easings may overshoot both).
    virtual void update(float /*t*/) {}
    virtual bool isDone() const = 0;
    // A fresh, unstarted action with the same parameters (inner actions copied too).
    virtual std::shared_ptr<Action> clone() const = 0;

protected:
    // Changes whenever the action is started or detached. A container reads it before
    // handing control to an inner action and compares afterwards: if a callback in between
    // stopped or restarted the container, it must not go on with its old state.
    unsigned runId() const { return runId_; }
    bool interrupted(unsigned runIdBefore) const { return runId_ != runIdBefore || !target_; }

private:
    friend class ActionManager;

    Node* target_ = nullptr;
    int tag_ = kInvalidTag;
    unsigned runId_ = 0;
    // The node the action manager runs this action on, or null when it is not managed.
    Node* runningOn_ = nullptr;
};

// Typed copy of an action: clone() always returns the dynamic type of the original.
template <class A>
std::shared_ptr<A> cloneAction(const A& action) {
    return std::static_pointer_cast<A>(action.clone());
}

}  // namespace engine
