/*
 * Gives workbench items their way to the boards, lifts them on a pinch or rotation, and decides at
 * the end of a drag whether they landed on the bench. The lookups go from room to bench to work
 * surface to board and give null as soon as one link is missing, so a caller needs to check only
 * the last result.
 */
#include "game/workbench/ShelfItemWorkBench.h"

#include "engine/Director.h"
#include "game/interaction/WorkSurface.h"
#include "game/render/QKGeometryUtils.h"
#include "game/workbench/BenchRoom.h"
#include "game/workbench/GarmentContainer.h"

namespace game {

std::shared_ptr<ShelfItemWorkBench> ShelfItemWorkBench::create(
    const std::string& thumbName, const std::string& thumbShadowName,
    const std::string& fullSizeName, const std::shared_ptr<ShelfRoom>& room) {
    auto item = std::make_shared<ShelfItemWorkBench>();
    item->initWithThumbName(thumbName, thumbShadowName, fullSizeName, room);
    return item;
}

BenchRoom* ShelfItemWorkBench::benchRoom() const {
    auto room = this->room();
    return room ? room->benchRoom() : nullptr;
}

std::shared_ptr<WorkSurface> ShelfItemWorkBench::workSurface() const {
    auto* bench = benchRoom();
    return bench ? bench->workSurface() : nullptr;
}

std::shared_ptr<GarmentContainer> ShelfItemWorkBench::currentBoard() const {
    auto surface = workSurface();
    return surface ? surface->currentBoard() : nullptr;
}

// No board in the list equals null, so null clears them all. The call is virtual: a print gives up
// its place as movable print here, where other items leave the loose items.
void ShelfItemWorkBench::leaveBoardsOtherThan(const GarmentContainer* board) {
    auto surface = workSurface();
    if (!surface) return;
    for (const auto& other : surface->boards()) {
        if (other.get() != board) leaveBoard(*other);
    }
}

void ShelfItemWorkBench::leaveBoard(GarmentContainer& board) {
    board.removeLooseItem(this);
}

void ShelfItemWorkBench::zoomOrRotationBegan() {
    if (isDragging()) return;
    ShelfItem::zoomOrRotationBegan();
    setIsDragging(true);
    auto room = this->room();
    if (!room) return;
    engine::Node& layer = room->liftNode();
    if (parent() == &layer) return;
    // The item keeps its world position as its position in the layer.
    auto keep = self();
    // Read while the item still has its old parent, because the world position depends on it.
    const engine::Vec2 world = worldPosition();
    setPosition(world);
    removeFromParent(false);
    layer.addChild(keep, kLiftedZOrder);
}

// Any overlap with the inset area is enough. On a phone the area starts at x = 40: an item 100
// wide centred at x = -5 reaches 45 and can land, but scaled to half it ends at 20 and misses. The
// item's position is compared with the screen directly, so it must already lie in the lift layer.
void ShelfItemWorkBench::dragEndedOutsideShelf() {
    ShelfItem::dragEndedOutsideShelf();
    auto* director = engine::Director::current();
    const engine::Size screen = director ? director->winSize() : engine::Size();
    const float margin = kDropMargin * engine::idiomUnit();
    const engine::Rect area(margin, margin, screen.width - 2 * margin, screen.height - 2 * margin);
    const engine::Size size{contentSize().width * scaleX(), contentSize().height * scaleY()};
    const engine::Rect rect(position().x - size.width / 2, position().y - size.height / 2,
                            size.width, size.height);
    if (QKGeometryUtils::rectsIntersect(rect, area)) {
        dragEndedOnTarget();
    } else {
        dragMissedTarget();
    }
}

void ShelfItemWorkBench::dragEndedOnTarget() {
    setIsDragging(false);
}

}  // namespace game
