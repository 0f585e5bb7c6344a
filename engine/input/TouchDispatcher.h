#pragma once

#include <map>
#include <vector>

#include "engine/input/Touch.h"

namespace engine {

// Tracks the fingers down and hands every change to the registered handlers.
class TouchDispatcher {
public:
    void addHandler(TouchHandler* handler);
    void removeHandler(TouchHandler* handler);

    // Called by the host, view points (origin top left), time in seconds.
    void touchBegan(int id, Vec2 location, double time);
    void touchMoved(int id, Vec2 location, double time);
    void touchEnded(int id, Vec2 location, double time);
    void touchCancelled(int id, double time);
    // Cancels every finger still down (the window lost focus, say).
    void cancelAll(double time);

    const std::map<int, Touch>& activeTouches() const { return active_; }

private:
    void deliver(TouchPhase phase, const std::vector<Touch>& touches);

    std::vector<TouchHandler*> handlers_;
    std::map<int, Touch> active_;
};

}  // namespace engine
