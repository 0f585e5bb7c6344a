/*
 * Redirects the loose-item operations of the base router to the board currently shown, so the
 * inherited gesture handling works on that board's list instead of the router's own. The board is
 * looked up afresh on each call, so paging the surface changes which items can be found. Sorting
 * also enforces the limit on objects per board.
 */
#include "game/interaction/UserInteractionWorkBench.h"

#include <algorithm>
#include <vector>

#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfItem.h"
#include "game/workbench/GarmentContainer.h"
#include "game/workbench/ScrollableWorkSurface.h"
#include "platform/camera/CameraQuery.h"

namespace game {

std::shared_ptr<UserInteractionWorkBench> UserInteractionWorkBench::create(
    std::shared_ptr<Shelf> shelf) {
    return std::make_shared<UserInteractionWorkBench>(std::move(shelf));
}

// Hides the base method of the same name rather than overriding it. Call it on this type: through
// a base reference only the base pointer would be set, and currentBoard would find no board.
void UserInteractionWorkBench::addScrollableWorkSurface(
    std::shared_ptr<ScrollableWorkSurface> surface) {
    // Copied before the move below, since both pointers must refer to the same surface: this one
    // finds the boards, the base's serves buttons and paging.
    surface_ = surface;
    UserInteraction::addScrollableWorkSurface(std::move(surface));
}

std::int32_t UserInteractionWorkBench::maxObjects() {
    return platform::CameraQuery::cameraAvailable() ? kMaxObjects : kMaxObjectsSmallDevice;
}

// The returned pointer does not own the board, so use it within the call and do not store it.
GarmentContainer* UserInteractionWorkBench::currentBoard() const {
    return surface_ ? surface_->currentContainer().get() : nullptr;
}

std::shared_ptr<ShelfItem> UserInteractionWorkBench::looseItemAtPoint(engine::Vec2 point) const {
    const GarmentContainer* board = currentBoard();
    if (!board) return nullptr;
    const auto& items = board->looseItems();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const auto& item = *it;
        const engine::Vec2 local =
            item->parent() ? item->parent()->convertToNodeSpace(point) : point;
        if (!item->containsPoint(local)) continue;
        // An item the shelf will not let be dragged is passed over, and the search goes on to
        // those beneath it.
        if (shelf() && !shelf()->itemCanBeDragged(*item)) continue;
        if (item->isVisible()) return item;
    }
    return nullptr;
}

void UserInteractionWorkBench::addLooseItem(const std::shared_ptr<ShelfItem>& item, bool atBottom) {
    if (!item) return;
    if (shelf()) shelf()->removeItem(item.get());
    GarmentContainer* board = currentBoard();
    if (!board) return;
    // Must come before the size is read below. Re-adding one of three items leaves two, so the top
    // index is 2; counted earlier it would be 3, past the end.
    board->removeLooseItem(item.get());
    board->addLooseItem(item, atBottom ? 0 : static_cast<std::int32_t>(board->looseItems().size()));
}

void UserInteractionWorkBench::removeLooseItem(const ShelfItem* item) {
    if (GarmentContainer* board = currentBoard()) board->removeLooseItem(item);
}

bool UserInteractionWorkBench::hasLooseItem(const ShelfItem* item) const {
    const GarmentContainer* board = currentBoard();
    return board && board->hasLooseItem(item);
}

void UserInteractionWorkBench::sortLooseItems() {
    GarmentContainer* board = currentBoard();
    if (!board) return;
    // Prints at the bottom (each new one under the last), flat decorations over them and raised
    // ones on top, both in the order they are listed.
    std::vector<std::shared_ptr<ShelfItem>> sorted;
    std::vector<std::shared_ptr<ShelfItem>> flat;
    std::vector<std::shared_ptr<ShelfItem>> raised;
    // For example, flat F1, raised D1, print P1, flat F2 become P1, F1, F2, D1.
    for (const auto& item : board->looseItems()) {
        switch (item->kind()) {
            case ShelfItemKind::FlatDecoration:
                flat.push_back(item);
                break;
            case ShelfItemKind::Decoration:
                raised.push_back(item);
                break;
            default:
                sorted.insert(sorted.begin(), item);
                break;
        }
    }
    sorted.insert(sorted.end(), flat.begin(), flat.end());
    sorted.insert(sorted.end(), raised.begin(), raised.end());
    board->setLooseItems(std::move(sorted));
    const auto limit = static_cast<std::size_t>(maxObjects());
    // With a limit of 100 and 102 items, the two oldest decorations go. If the board offers no
    // decoration the loop stops, even above the limit.
    while (board->looseItems().size() > limit) {
        auto oldest = board->oldestDecoration();
        if (!oldest) break;
        oldest->stopAllActions();
        oldest->removeFromParent(true);
        // Shortens the list that the loop condition measures; the local pointer keeps the item
        // alive until here.
        board->removeLooseItem(oldest.get());
    }
}

}  // namespace game
