/*
 * Turns the host's events for single fingers into phases sent through deliver(). active_ holds the
 * fingers that are down, and claims_ holds, for each finger, the targeted handlers that took it in
 * offer(); its later phases go to those alone. Callbacks may remove handlers or cancel touches, so
 * delivery walks copies and checks a handler again before calling it. Handlers are kept as plain
 * pointers and are not owned, so each must be removed before it is destroyed.
 */
#include "engine/input/TouchDispatcher.h"

#include <algorithm>

namespace engine {

void TouchDispatcher::addHandler(TouchHandler* handler) {
    if (handler && std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end()) {
        handlers_.push_back(handler);
    }
}

void TouchDispatcher::removeHandler(TouchHandler* handler) {
    std::erase(handlers_, handler);
}

void TouchDispatcher::addTargetedHandler(TargetedTouchHandler* handler, int priority,
                                         bool swallowsTouches) {
    if (!handler || isTargeted(handler)) return;
    targeted_.push_back({handler, priority, swallowsTouches, added_++});
}

void TouchDispatcher::removeTargetedHandler(TargetedTouchHandler* handler) {
    std::erase_if(targeted_, [handler](const Targeted& t) { return t.handler == handler; });
    // Needed as well as the list above: deliverClaimed sends moves by looking at the claim alone,
    // so a pointer left here would still be called.
    for (auto& [id, claim] : claims_) std::erase(claim.handlers, handler);
}

bool TouchDispatcher::isTargeted(const TargetedTouchHandler* handler) const {
    return std::any_of(targeted_.begin(), targeted_.end(),
                       [handler](const Targeted& t) { return t.handler == handler; });
}

void TouchDispatcher::cancelTargetedTouches(const std::vector<int>& touchIds) {
    for (int id : touchIds) {
        auto it = claims_.find(id);
        if (it == claims_.end()) continue;
        // The claim leaves the map before any callback runs, so a handler that cancels the same id
        // again finds nothing and no handler is told twice.
        Claim claim = std::move(it->second);
        claims_.erase(it);
        for (TargetedTouchHandler* h : claim.handlers) {
            if (isTargeted(h)) h->touchCancelled(claim.touch);
        }
    }
}

void TouchDispatcher::offer(const Touch& touch) {
    // touchOrder() is asked once per touch: a menu's place may change between frames.
    struct Candidate {
        Targeted entry;
        long order;
    };
    std::vector<Candidate> order;
    order.reserve(targeted_.size());
    for (const Targeted& t : targeted_) order.push_back({t, t.handler->touchOrder()});
    // The added number is unique, so no two candidates tie and the unstable std::sort still gives
    // one fixed order. A handler at priority -128 goes before one at 0 whatever their touch
    // orders.
    std::sort(order.begin(), order.end(), [](const Candidate& a, const Candidate& b) {
        if (a.entry.priority != b.entry.priority) return a.entry.priority < b.entry.priority;
        if (a.order != b.order) return a.order > b.order;
        return a.entry.added > b.entry.added;
    });
    for (const Candidate& c : order) {
        TargetedTouchHandler* h = c.entry.handler;
        if (!isTargeted(h) || !h->touchBegan(touch)) continue;
        if (!isTargeted(h)) continue;  // it removed itself while answering
        Claim& claim = claims_[touch.id];
        claim.touch = touch;
        claim.handlers.push_back(h);
        if (c.entry.swallows) break;
    }
}

void TouchDispatcher::deliverClaimed(TouchPhase phase, const Touch& touch) {
    auto it = claims_.find(touch.id);
    if (it == claims_.end()) return;
    if (phase == TouchPhase::Moved) {
        // Kept current because cancelTargetedTouches receives only ids and passes this stored
        // touch to the handlers.
        it->second.touch = touch;
        for (TargetedTouchHandler* h : std::vector(it->second.handlers)) {
            // A handler before it may have cancelled the touch or removed it.
            auto now = claims_.find(touch.id);
            if (now == claims_.end()) return;
            if (std::find(now->second.handlers.begin(), now->second.handlers.end(), h) !=
                now->second.handlers.end()) {
                h->touchMoved(touch);
            }
        }
        return;
    }
    // The claim is gone before the callbacks, so cancelling from inside one cannot reach these
    // handlers a second time. removeTargetedHandler cannot reach this local list either, hence the
    // isTargeted check for each.
    const std::vector<TargetedTouchHandler*> handlers = std::move(it->second.handlers);
    claims_.erase(it);
    for (TargetedTouchHandler* h : handlers) {
        if (!isTargeted(h)) continue;
        if (phase == TouchPhase::Ended) {
            h->touchEnded(touch);
        } else {
            h->touchCancelled(touch);
        }
    }
}

void TouchDispatcher::deliver(TouchPhase phase, const std::vector<Touch>& touches) {
    for (TouchHandler* h : std::vector(handlers_)) {
        if (std::find(handlers_.begin(), handlers_.end(), h) != handlers_.end()) {
            h->touches(phase, touches);
        }
    }
    for (const Touch& t : touches) {
        if (phase == TouchPhase::Began) {
            // A plain handler may have ended or cancelled the touch meanwhile.
            if (active_.count(t.id) && !shutOut_.count(t.id)) offer(t);
        } else {
            deliverClaimed(phase, t);
            if (phase != TouchPhase::Moved) shutOut_.erase(t.id);
        }
    }
}

void TouchDispatcher::touchBegan(int id, Vec2 location, double time) {
    shutOut_.erase(id);
    if (blocked_ > 0) return;
    // An id that comes down again while still active has its old touch cancelled first, so
    // handlers see an end before the new start.
    if (active_.count(id)) touchCancelled(id, time);
    // Tested before this finger enters active_, so it does not count itself. With finger 1 down,
    // finger 2 is shut out; a finger that comes down alone is not.
    if (exclusive_ && !active_.empty()) shutOut_.insert(id);
    Touch t{id, location, location, location, time};
    active_[id] = t;
    deliver(TouchPhase::Began, {t});
}

void TouchDispatcher::touchMoved(int id, Vec2 location, double time) {
    auto it = active_.find(id);
    if (it == active_.end()) return;
    Touch& t = it->second;
    if (t.location == location) return;
    t.previousLocation = t.location;
    t.location = location;
    t.timestamp = time;
    deliver(TouchPhase::Moved, {t});
}

void TouchDispatcher::touchEnded(int id, Vec2 location, double time) {
    auto it = active_.find(id);
    if (it == active_.end()) return;
    Touch t = it->second;
    // Removed before delivery, so activeTouches() no longer lists the finger while handlers hear
    // of its end.
    active_.erase(it);
    t.previousLocation = t.location;
    t.location = location;
    t.timestamp = time;
    deliver(TouchPhase::Ended, {t});
}

void TouchDispatcher::touchCancelled(int id, double time) {
    auto it = active_.find(id);
    if (it == active_.end()) return;
    Touch t = it->second;
    active_.erase(it);
    t.timestamp = time;
    deliver(TouchPhase::Cancelled, {t});
}

void TouchDispatcher::cancelAll(double time) {
    shutOut_.clear();
    std::vector<Touch> all;
    for (auto& [id, t] : active_) {
        t.timestamp = time;
        all.push_back(t);
    }
    active_.clear();
    if (!all.empty()) deliver(TouchPhase::Cancelled, all);
}

void TouchDispatcher::blockInput(double time) {
    // Raised before cancelling, so a touch begun from a cancel callback is already refused. Two
    // blocks need two calls of unblockInput; a surplus call leaves the count at 0.
    ++blocked_;
    cancelAll(time);
}

void TouchDispatcher::unblockInput() {
    if (blocked_ > 0) --blocked_;
}

}  // namespace engine
