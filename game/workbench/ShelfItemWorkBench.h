#pragma once

#include <memory>

#include "game/shelves/ShelfItem.h"

namespace game {

class BenchRoom;
class GarmentContainer;
class WorkSurface;

// The base of the workbench's kinds: an item let go anywhere inside the screen inset by a
// margin counts as dropped on the target; outside it, the item flies home. A pinch or rotation
// lifts the item too.
class ShelfItemWorkBench : public ShelfItem {
public:
    static constexpr float kDropMargin = 40;  // phone points; doubled on a tablet

    static std::shared_ptr<ShelfItemWorkBench> create(const std::string& thumbName,
                                                      const std::string& thumbShadowName,
                                                      const std::string& fullSizeName,
                                                      const std::shared_ptr<ShelfRoom>& room);

    void zoomOrRotationBegan() override;
    void dragEndedOutsideShelf() override;
    void dragEndedOnTarget() override;
    // A fresh copy for the spot this item left (the kinds that stay where they are dropped).
    virtual std::shared_ptr<ShelfItemWorkBench> createIdenticalItem() { return nullptr; }

    // The workbench the item lies in, its boards and the board showing; null elsewhere.
    BenchRoom* benchRoom() const;
    std::shared_ptr<WorkSurface> workSurface() const;
    std::shared_ptr<GarmentContainer> currentBoard() const;

protected:
    // Takes the item off every board but `board` (off all of them for null).
    void leaveBoardsOtherThan(const GarmentContainer* board);
    // Takes the item off one board: by default out of its loose items.
    virtual void leaveBoard(GarmentContainer& board);
};

}  // namespace game
