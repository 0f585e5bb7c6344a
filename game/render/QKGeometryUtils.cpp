/*
 * Stateless helpers that read the current director's window or compare two rectangles' edges.
 */
#include "game/render/QKGeometryUtils.h"

#include "engine/Director.h"

namespace game {

engine::Vec2 QKGeometryUtils::centerOfScreen() {
    auto* director = engine::Director::current();
    if (!director) return {};
    const engine::Size win = director->winSize();
    return {win.width / 2, win.height / 2};
}

bool QKGeometryUtils::rectsIntersect(const engine::Rect& a, const engine::Rect& b) {
    // A gap on either axis separates them; with strict comparisons, maxX 10 still meets minX 10.
    return !(a.maxX() < b.minX() || b.maxX() < a.minX() || a.maxY() < b.minY() ||
             b.maxY() < a.minY());
}

}  // namespace game
