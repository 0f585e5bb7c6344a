#pragma once

#include <memory>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
class Texture2D;
}  // namespace engine

namespace game {

// What a garment piece needs of a decoration it carries. Raised decorations are nodes the
// piece holds as children and lets fall off when the cloth no longer holds them; flat ones are
// drawn into the piece's pattern and kept only as records for saving.
class GarmentDecoration {
public:
    virtual ~GarmentDecoration() = default;

    virtual bool isFlat() const = 0;
    // The decoration's node (a raised one is a child of the piece, in piece space).
    virtual engine::Node& decorationNode() = 0;
    // The highest point of a raised decoration, in piece space.
    virtual float highestYPoint() const = 0;
    // The decoration's sample points (x and y alternating) when it stands at `point` in the
    // piece's mask space.
    virtual const std::vector<float>& calculateCornersFromPoint(engine::Vec2 point) = 0;
    // Draws a flat decoration into a pattern texture.
    virtual void renderOntoTexture(const engine::Texture2D& pattern) = 0;
    virtual engine::Vec2 positionOnWorkBench() const = 0;
    virtual void setPositionOnWorkBench(engine::Vec2 position) = 0;
};

}  // namespace game
