#pragma once

#include <vector>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
}  // namespace engine

namespace hosts {

// What a child could put a finger on in the running scene, as rectangles in view points
// (origin top left) clipped to the window: the buttons that would take a tap now, and the
// pictures small enough to be things rather than backgrounds (shelf items, garments, cards).
struct MonkeyTargets {
    std::vector<engine::Rect> buttons;
    std::vector<engine::Rect> pieces;

    // Walks the visible part of `root`'s tree; a transition counts as the scene coming in.
    static MonkeyTargets find(const engine::Node& root, engine::Size window);

    // Pictures larger than this share of the window are backgrounds.
    static constexpr float kLargestPiece = 0.4f;
    // Smaller than this in points on either side, nothing is aimed at.
    static constexpr float kSmallest = 4;
};

}  // namespace hosts
