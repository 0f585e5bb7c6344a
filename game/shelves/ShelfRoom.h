#pragma once

#include <memory>

namespace engine {
class Node;
}  // namespace engine

namespace game {

class AccessoryRoom;
class BenchRoom;
class Shelf;
class ShelfItem;

// What a shelf item needs of the scene it lies in: the node it is lifted into, the scene's
// shelf, the scene's loose items (the items lying off the shelf, which the gesture router finds
// in touch order) and word of an item on its way home. The base scene layer is one; the rooms
// whose items need more extend it: the dressing room as an AccessoryRoom, the workbench as a
// BenchRoom, each answering for its role.
class ShelfRoom {
public:
    virtual ~ShelfRoom() = default;

    // The node a lifted item moves into: the scene layer.
    virtual engine::Node& liftNode() = 0;
    // The scene's shelf; null when it has none (yet).
    virtual const std::shared_ptr<Shelf>& shelf() const = 0;

    // The loose items, kept by the scene's gesture router. Without a router, adding answers
    // false and does nothing, and the others do nothing.
    virtual bool addLooseItem(const std::shared_ptr<ShelfItem>& item, bool atBottom) = 0;
    virtual void removeLooseItem(const ShelfItem* item) = 0;
    virtual bool hasLooseItem(const ShelfItem* item) const = 0;
    virtual void sortLooseItems() = 0;

    // An item let go over the shelf is on its way home; the dressing room's character looks.
    virtual void shelfItemReturning(ShelfItem& /*item*/) {}
    // The horizontal scale of the workbench's current board, which items take their sizes
    // from; 1 in a scene without boards.
    virtual float boardScale() const { return 1; }

    // The room's own roles; null in a scene that has none.
    virtual AccessoryRoom* accessoryRoom() { return nullptr; }
    virtual BenchRoom* benchRoom() { return nullptr; }
};

}  // namespace game
