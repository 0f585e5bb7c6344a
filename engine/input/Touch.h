#pragma once

#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

// One finger on the screen. Locations are in view points with the origin at the top left, as
// the host reports them; Director::convertToGL turns them into engine coordinates.
struct Touch {
    int id = 0;
    Vec2 location;
    Vec2 previousLocation;
    Vec2 startLocation;
    double timestamp = 0;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// Receives raw touches from the director, in the order handlers were added.
class TouchHandler {
public:
    virtual ~TouchHandler() = default;
    virtual void touches(TouchPhase phase, const std::vector<Touch>& touches) = 0;
};

// Asked about each new touch on its own; only the touches it claims come back to it.
class TargetedTouchHandler {
public:
    virtual ~TargetedTouchHandler() = default;
    virtual bool touchBegan(const Touch& touch) = 0;  // true claims the touch
    virtual void touchMoved(const Touch&) {}
    virtual void touchEnded(const Touch&) {}
    virtual void touchCancelled(const Touch&) {}
    // Among handlers of equal priority, the higher order is asked first (menus answer their
    // place in the last drawn frame, so the topmost menu goes first).
    virtual long touchOrder() const { return 0; }
};

}  // namespace engine
