#pragma once

#include "engine/base/Geometry.h"
#include "game/garments/GarmentDecoration.h"

namespace game {

// What the figure needs of a saved decoration it puts back on a garment piece: where and how
// large it sat in the dressing room. The workbench's decoration items are such decorations.
class WornDecoration : public GarmentDecoration {
public:
    virtual engine::Vec2 positionInDressingRoom() const = 0;
    virtual float scaleInDressingRoom() const = 0;
};

}  // namespace game
