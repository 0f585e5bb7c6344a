/*
 * Walks the scene tree depth first, testing each visible node as a button and then as a picture.
 * What passes is measured in world space, clipped to the window and appended to one result handed
 * down the walk. Nothing is kept between calls, so the rectangles describe the tree only as it
 * stood during that walk.
 */
#include "hosts/headless/MonkeyTargets.h"

#include <algorithm>
#include <optional>

#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/Transition.h"

namespace hosts {

namespace {

// The node's rectangle on screen in view points, clipped to the window; nothing when too
// little of it shows.
std::optional<engine::Rect> onScreen(const engine::Node& node, engine::Size window) {
    const engine::Size size = node.contentSize();
    const engine::Mat4 t = node.nodeToWorldTransform();
    // A rotated node can have its extremes at any corner, so all four are transformed and the
    // upright box around them is taken.
    const engine::Vec2 corners[] = {t.transformPoint({0, 0}), t.transformPoint({size.width, 0}),
                                    t.transformPoint({0, size.height}),
                                    t.transformPoint({size.width, size.height})};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const engine::Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    minX = std::max(minX, 0.f);
    minY = std::max(minY, 0.f);
    maxX = std::min(maxX, window.width);
    maxY = std::min(maxY, window.height);
    // Also drops nodes wholly outside: in a window 480 wide, a node from 500 to 600 clips to minX
    // 500 and maxX 480, and -20 is below the minimum.
    if (maxX - minX < MonkeyTargets::kSmallest || maxY - minY < MonkeyTargets::kSmallest) {
        return std::nullopt;
    }
    // World y grows upwards, the result's downwards: in a window 320 high, y from 200 to 300 gives
    // top 20 and height 100.
    return engine::Rect(minX, window.height - maxY, maxX - minX, maxY - minY);
}

bool takesTaps(const engine::MenuItem& item) {
    const auto* menu = dynamic_cast<const engine::Menu*>(item.parent());
    return item.isEnabled() && menu && menu->isEnabled();
}

void walk(const engine::Node& node, engine::Size window, MonkeyTargets& out) {
    // A hidden node takes its whole subtree with it.
    if (!node.isVisible()) return;
    if (const auto* item = dynamic_cast<const engine::MenuItem*>(&node)) {
        if (takesTaps(*item)) {
            if (auto rect = onScreen(node, window)) out.buttons.push_back(*rect);
        }
        return;  // its children are its own pictures
    } else if (const auto* sprite = dynamic_cast<const engine::Sprite*>(&node)) {
        if (sprite->texture() && sprite->opacity() > 0) {
            auto rect = onScreen(node, window);
            // The area is the clipped one. A 480 by 320 window allows up to 61440 square points.
            if (rect && rect->size.width * rect->size.height <=
                            MonkeyTargets::kLargestPiece * window.width * window.height) {
                out.pieces.push_back(*rect);
            }
        }
    }
    for (const auto& child : node.children()) walk(*child, window, out);
}

}  // namespace

MonkeyTargets MonkeyTargets::find(const engine::Node& root, engine::Size window) {
    MonkeyTargets out;
    const auto* transition = dynamic_cast<const engine::TransitionScene*>(&root);
    if (transition && transition->inScene()) {
        walk(*transition->inScene(), window, out);
    } else {
        walk(root, window, out);
    }
    return out;
}

}  // namespace hosts
