#pragma once

#include "engine/base/Geometry.h"

namespace game {

class QKGeometryUtils {
public:
    // The centre of the engine's window in points; the origin without a director.
    static engine::Vec2 centerOfScreen();
    // Whether the two rectangles meet; touching edges count.
    static bool rectsIntersect(const engine::Rect& a, const engine::Rect& b);
};

}  // namespace game
