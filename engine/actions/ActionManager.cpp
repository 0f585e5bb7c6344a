/*
 * Keeps a list of action slots for each target and steps them in update(). The elements vector
 * owns the lists and byTarget finds them, so the two must change together. runningOn_ is set when
 * an action is added and cleared when it is removed or finishes; it bars a second add and leads
 * removeAction() to the right list. While update() loops, removal only empties a slot, and the
 * sweep at its end erases empty slots and lists.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/actions/Action.h"
#include "platform/log/Log.h"

namespace engine {

// Removal during an update only empties slots, and elements are only erased between updates,
// so the loop in update() can keep indices across any callback. Actions taken out are
// destroyed last, once the structures are consistent again: destroying one may destroy a node
// (held by a callback) whose destructor calls back in here.
struct ActionManager::Impl {
    struct Slot {
        std::shared_ptr<Action> action;  // null once removed
        // Keeps the loop off the slot until the sweep, so an action that adds another on each step
        // cannot keep one update going forever.
        bool fresh = false;              // added during the current update
    };
    struct Element {
        Node* target = nullptr;
        bool paused = false;
        std::vector<Slot> slots;

        // A list can hold nothing but emptied slots during an update, so its size does not tell
        // whether anything still runs.
        bool hasLiveActions() const {
            return std::any_of(slots.begin(), slots.end(),
                               [](const Slot& s) { return s.action != nullptr; });
        }
    };

    Element* find(Node* target) const {
        auto it = byTarget.find(target);
        return it == byTarget.end() ? nullptr : it->second;
    }

    void eraseElement(Element* el) {
        // The map entry goes first because it needs el->target; the next line destroys el, and
        // callers must not use it afterwards.
        byTarget.erase(el->target);
        std::erase_if(elements, [el](const auto& e) { return e.get() == el; });
    }

    // Elements in the order their target got its first action.
    std::vector<std::unique_ptr<Element>> elements;
    std::unordered_map<Node*, Element*> byTarget;
    bool updating = false;
};

ActionManager::ActionManager() : impl_(std::make_unique<Impl>()) {}

ActionManager::~ActionManager() {
    // Holds the actions until the end of the body, when both structures are empty but impl_ still
    // exists, so a node destroyed with them can call back in.
    std::vector<std::shared_ptr<Action>> dying;
    for (auto& el : impl_->elements) {
        for (auto& slot : el->slots) {
            if (!slot.action) continue;
            slot.action->runningOn_ = nullptr;
            dying.push_back(std::move(slot.action));
        }
    }
    impl_->elements.clear();
    impl_->byTarget.clear();
}

void ActionManager::addAction(std::shared_ptr<Action> action, Node* target, bool paused) {
    if (!action || !target) {
        platform::logWarning("Engine", "An action was run without an action or a target; skipped");
        return;
    }
    if (action->runningOn_) {
        platform::logWarning("Engine", "An action that is already running was run again; skipped");
        return;
    }
    Impl::Element* el = impl_->find(target);
    if (!el) {
        impl_->elements.push_back(std::make_unique<Impl::Element>());
        el = impl_->elements.back().get();
        el->target = target;
        impl_->byTarget[target] = el;
    }
    // The flag counts only when nothing live is left on the target. Added with paused true beside
    // a running action, the new one runs too.
    if (!el->hasLiveActions()) el->paused = paused;
    action->runningOn_ = target;
    // The slot is filled before the action starts, so an action removed by its own start can be
    // found.
    el->slots.push_back({action, impl_->updating});
    action->startWithTarget(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Impl::Element* el = impl_->find(target);
    if (!el) return;
    // Outlives the erase below, so the actions are destroyed after the list is gone.
    std::vector<std::shared_ptr<Action>> dying;
    for (auto& slot : el->slots) {
        if (!slot.action) continue;
        slot.action->runningOn_ = nullptr;
        slot.action->detachFromTarget();
        dying.push_back(std::move(slot.action));
    }
    // During an update the emptied list must stay, as the loop may be holding a pointer to it.
    if (!impl_->updating) impl_->eraseElement(el);
}

void ActionManager::removeAction(Action* action) {
    if (!action || !action->runningOn_) return;
    Impl::Element* el = impl_->find(action->runningOn_);
    if (!el) return;
    for (std::size_t i = 0; i < el->slots.size(); ++i) {
        if (el->slots[i].action.get() != action) continue;
        // Keeps the action alive through the detach and the erase, even if the slot held the last
        // reference.
        const std::shared_ptr<Action> dying = std::move(el->slots[i].action);
        dying->runningOn_ = nullptr;
        dying->detachFromTarget();
        if (!impl_->updating) {
            el->slots.erase(el->slots.begin() + static_cast<std::ptrdiff_t>(i));
            if (el->slots.empty()) impl_->eraseElement(el);
        }
        return;
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Impl::Element* el = impl_->find(target);
    if (!el) return;
    for (const auto& slot : el->slots) {
        if (slot.action && slot.action->tag() == tag) {
            // Held: removeAction() drops the slot's reference.
            const std::shared_ptr<Action> found = slot.action;
            removeAction(found.get());
            return;
        }
    }
}

std::shared_ptr<Action> ActionManager::getActionByTag(int tag, Node* target) const {
    const Impl::Element* el = impl_->find(target);
    if (!el) return nullptr;
    for (const auto& slot : el->slots) {
        if (slot.action && slot.action->tag() == tag) return slot.action;
    }
    return nullptr;
}

std::size_t ActionManager::numberOfRunningActionsInTarget(Node* target) const {
    const Impl::Element* el = impl_->find(target);
    if (!el) return 0;
    return static_cast<std::size_t>(std::count_if(
        el->slots.begin(), el->slots.end(), [](const auto& s) { return s.action != nullptr; }));
}

void ActionManager::pauseTarget(Node* target) {
    // A target without actions has no list, so nothing is remembered for it; addAction() takes the
    // paused state for that case.
    if (Impl::Element* el = impl_->find(target)) el->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Impl::Element* el = impl_->find(target)) el->paused = false;
}

void ActionManager::update(float dt) {
    // A nested call would sweep out slots under the outer loop's indices.
    if (impl_->updating) {
        platform::logWarning("Engine",
                             "The action manager was updated from inside its own update; skipped");
        return;
    }
    impl_->updating = true;
    // Elements may be appended while looping; existing ones stay put (held by unique_ptr).
    for (std::size_t e = 0; e < impl_->elements.size(); ++e) {
        Impl::Element* el = impl_->elements[e].get();
        // Size and pause are read anew on each pass, as a step may add actions or pause its own
        // target. If A finishes and adds C beside B, the slots are empty, B, C: B is stepped, C is
        // passed over, and the sweep leaves B, C.
        for (std::size_t i = 0; i < el->slots.size() && !el->paused; ++i) {
            if (!el->slots[i].action || el->slots[i].fresh) continue;
            // Kept alive through its step even if a callback removes it.
            const std::shared_ptr<Action> action = el->slots[i].action;
            action->step(dt);
            // The step may have removed the action and emptied the slot; it must then not be
            // stopped as if it had finished.
            if (el->slots[i].action != action || !action->isDone()) continue;
            action->stop();
            // stop() can run callbacks too, so the slot is checked again before it is cleared.
            if (el->slots[i].action != action) continue;
            action->runningOn_ = nullptr;
            el->slots[i].action.reset();
        }
    }
    impl_->updating = false;

    for (auto& el : impl_->elements) {
        // These slots are already null, so erasing them destroys no action and runs no callback.
        std::erase_if(el->slots, [](const Impl::Slot& s) { return !s.action; });
        for (auto& slot : el->slots) slot.fresh = false;
        if (el->slots.empty()) impl_->byTarget.erase(el->target);
    }
    std::erase_if(impl_->elements, [](const auto& el) { return el->slots.empty(); });
}

}  // namespace engine
