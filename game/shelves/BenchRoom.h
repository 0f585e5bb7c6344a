#pragma once

#include <memory>

namespace game {

class GarmentContainer;
class WorkSurface;

// What a workbench item needs of the scene it lies in: the paged boards it is dropped on, and
// the bake of a board's movable print into the board's pattern, which a new print dropped on
// the board asks for before it takes the old one's place. The workbench is the one such scene.
class BenchRoom {
public:
    virtual ~BenchRoom() = default;
    virtual std::shared_ptr<WorkSurface> workSurface() const = 0;
    virtual void renderNewPatternOntoOldPatterns(GarmentContainer& board) = 0;
};

}  // namespace game
