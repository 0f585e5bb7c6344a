/*
 * Decides whether a released workbench item was dropped or flies home, and gives its kinds access
 * to the bench's work surface and boards. The accessors form a chain from the game layer and pass
 * null on when a link is missing. A pinch or rotation moves the item into the layer and sets the
 * drag flag, which a successful drop clears.
 */
#include "game/shelves/ShelfItemWorkBench.h"

#include "engine/Director.h"
#include "game/app/GameLayer.h"
#include "game/interaction/WorkSurface.h"
#include "game/render/QKGeometryUtils.h"
#include "game/shelves/BenchRoom.h"
#include "game/workbench/GarmentContainer.h"

namespace game {

std::shared_ptr<ShelfItemWorkBench> ShelfItemWorkBench::create(
    const std::string& thumbName, const std::string& thumbShadowName,
    const std::string& fullSizeName, const std::shared_ptr<GameLayer>& gameLayer) {
    auto item = std::make_shared<ShelfItemWorkBench>();
    item->initWithThumbName(thumbName, thumbShadowName, fullSizeName, gameLayer);
    return item;
}

BenchRoom* ShelfItemWorkBench::benchRoom() const {
    // Null when the layer is gone or is not a bench, which makes the board methods below do
    // nothing.
    return dynamic_cast<BenchRoom*>(gameLayer().get());
}

std::shared_ptr<WorkSurface> ShelfItemWorkBench::workSurface() const {
    auto* bench = benchRoom();
    return bench ? bench->workSurface() : nullptr;
}

std::shared_ptr<GarmentContainer> ShelfItemWorkBench::currentBoard() const {
    auto surface = workSurface();
    return surface ? surface->currentBoard() : nullptr;
}

void ShelfItemWorkBench::leaveBoardsOtherThan(const GarmentContainer* board) {
    auto surface = workSurface();
    if (!surface) return;
    for (const auto& other : surface->boards()) {
        // Boards are compared by address, so a null `board` matches none and the item leaves them
        // all.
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
    auto layer = gameLayer();
    if (!layer || parent() == layer.get()) return;
    // The item keeps its world position as its position in the layer.
    auto keep = self();
    const engine::Vec2 world = worldPosition();
    setPosition(world);
    // `keep` holds the item while it has no parent.
    removeFromParent(false);
    layer->addChild(keep, kLiftedZOrder);
}

void ShelfItemWorkBench::dragEndedOutsideShelf() {
    ShelfItem::dragEndedOutsideShelf();
    auto* director = engine::Director::current();
    const engine::Size screen = director ? director->winSize() : engine::Size();
    const float margin = kDropMargin * engine::idiomUnit();
    const engine::Rect area(margin, margin, screen.width - 2 * margin, screen.height - 2 * margin);
    const engine::Size size{contentSize().width * scaleX(), contentSize().height * scaleY()};
    const engine::Rect rect(position().x - size.width / 2, position().y - size.height / 2,
                            size.width, size.height);
    // Touching the inset area is enough. With a margin of 40, an item 100 wide at x = 0 reaches 50
    // and can count as dropped; at x = -20 it ends at 30 and goes home.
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
