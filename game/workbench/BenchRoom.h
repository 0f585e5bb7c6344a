#pragma once

#include <memory>

#include "game/interaction/WorkSurface.h"
#include "game/shelves/ShelfRoom.h"

namespace game {

class GarmentContainer;

// What a workbench item needs of the scene it lies in beyond every item's room: the paged
// boards it is dropped on, and the bake of a board's movable print into the board's pattern,
// which a new print dropped on the board asks for before it takes the old one's place. Items
// take their sizes from the current board's scale. The workbench is the one such scene.
class BenchRoom : public virtual ShelfRoom {
public:
    virtual std::shared_ptr<WorkSurface> workSurface() const = 0;
    virtual void renderNewPatternOntoOldPatterns(GarmentContainer& board) = 0;

    float boardScale() const override {
        auto surface = workSurface();
        return surface ? surface->currentBoardScale() : 1;
    }
    BenchRoom* benchRoom() override { return this; }
};

}  // namespace game
