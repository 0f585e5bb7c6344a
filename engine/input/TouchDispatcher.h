#pragma once

#include <map>
#include <set>
#include <vector>

#include "engine/input/Touch.h"

namespace engine {

// Tracks the fingers down and hands every change to the registered handlers: first to every
// plain handler, then to the targeted handlers that claimed the touch.
class TouchDispatcher {
public:
    void addHandler(TouchHandler* handler);
    void removeHandler(TouchHandler* handler);

    // A lower priority value is asked first; among equal priorities the higher touchOrder(),
    // then the later added. A swallowing handler that claims a touch hides it from the
    // handlers after it.
    void addTargetedHandler(TargetedTouchHandler* handler, int priority, bool swallowsTouches);
    // Safe during delivery, even from the handler's own callback; its claims are dropped.
    void removeTargetedHandler(TargetedTouchHandler* handler);
    // Every handler that claimed one of these touches gets touchCancelled and lets it go; the
    // touches themselves stay down for the plain handlers.
    void cancelTargetedTouches(const std::vector<int>& touchIds);

    // Called by the host, view points (origin top left), time in seconds.
    void touchBegan(int id, Vec2 location, double time);
    void touchMoved(int id, Vec2 location, double time);
    void touchEnded(int id, Vec2 location, double time);
    void touchCancelled(int id, double time);
    // Cancels every finger still down (the window lost focus, say).
    void cancelAll(double time);
    // While input is blocked (the game waits for an answer from the system), the fingers
    // down are cancelled and new ones are not delivered. Blocks nest.
    void blockInput(double time);
    void unblockInput();
    bool isInputBlocked() const { return blocked_ > 0; }

    const std::map<int, Touch>& activeTouches() const { return active_; }

    // Exclusive touch: while a finger is down, another that comes down is offered to no
    // targeted handler (no button), to its end; the plain handlers still hear of it. Fingers
    // already down when it is switched on or off keep going.
    void setExclusiveTouch(bool exclusive) { exclusive_ = exclusive; }
    bool exclusiveTouch() const { return exclusive_; }

private:
    struct Targeted {
        TargetedTouchHandler* handler;
        int priority;
        bool swallows;
        unsigned long added;
    };
    struct Claim {
        Touch touch;
        std::vector<TargetedTouchHandler*> handlers;  // in the order they claimed it
    };

    void deliver(TouchPhase phase, const std::vector<Touch>& touches);
    void offer(const Touch& touch);
    void deliverClaimed(TouchPhase phase, const Touch& touch);
    bool isTargeted(const TargetedTouchHandler* handler) const;

    std::vector<TouchHandler*> handlers_;
    std::vector<Targeted> targeted_;
    unsigned long added_ = 0;
    std::map<int, Claim> claims_;
    std::map<int, Touch> active_;
    bool exclusive_ = false;
    // Fingers that came down beside another while touch was exclusive: no button gets them.
    std::set<int> shutOut_;
    int blocked_ = 0;
};

}  // namespace engine
