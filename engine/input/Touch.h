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

}  // namespace engine
