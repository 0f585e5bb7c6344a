#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/nodes/Node.h"

namespace game {

class ShelfItem;

enum class ShelfType : std::int32_t {
    Accessories = 0,  // the dressing room's tiles: one column of six
    Camera = 1,       // the workbench's camera page: one row of as many spots as items
    Patterns = 2,     // prints and colours: four by two
    Decorations = 3,  // decorations: four by two over four boxes
};

// One page of a paged shelf: its background and its items in a grid of equal spots inside a
// menu container. Each item's home is the centre of its spot; the page owns its items, an
// item knows its page weakly.
class ShelfPage : public engine::Node {
public:
    ShelfPage() = default;

    // Builds the page and lays out the items. The tints colour the fabric strip of the
    // workbench's pages; the first and last pages get a piece of background beyond their outer
    // edge. Missing art is logged and left out.
    static std::shared_ptr<ShelfPage> create(ShelfType type,
                                             std::vector<std::shared_ptr<ShelfItem>> items,
                                             engine::Color3B tintColor,
                                             engine::Color3B nextTintColor, bool first, bool last);
    void initWithType(ShelfType type, std::vector<std::shared_ptr<ShelfItem>> items,
                      engine::Color3B tintColor, engine::Color3B nextTintColor, bool first,
                      bool last);

    // The first item whose spot (placed by the item's current position) holds the world point.
    std::shared_ptr<ShelfItem> itemAtPoint(engine::Vec2 worldPoint) const;
    engine::Vec2 convertPointToShelfCoordinates(engine::Vec2 worldPoint) const;
    // Into the menu container and the list; the position is the caller's affair.
    virtual void addItem(const std::shared_ptr<ShelfItem>& item);
    bool containsItemWithThumbnail(const std::string& thumbName) const;
    // Decorations always; prints only on a camera or print page.
    bool itemCanBeDragged(const ShelfItem& item) const;
    // Takes the item out of the list; the node stays where it is. False when it was not listed.
    bool removeFromList(const ShelfItem* item);

    // Phone lengths are multiplied by this: 2 on a tablet, else 1.
    static float unit();
    // The height of a page: that of its background art (0 while the art is not loaded).
    static float pageHeight();

    const std::vector<std::shared_ptr<ShelfItem>>& shelfItems() const { return shelfItems_; }
    const std::shared_ptr<engine::Node>& menuContainer() const { return menuContainer_; }
    ShelfType shelfType() const { return shelfType_; }
    std::int32_t itemsPerRow() const { return itemsPerRow_; }
    std::int32_t itemsPerColumn() const { return itemsPerColumn_; }
    engine::Color3B tintColor() const { return tintColor_; }
    engine::Color3B nextTintColor() const { return nextTintColor_; }
    engine::Size spotSize() const { return spotSize_; }

protected:
    std::shared_ptr<ShelfPage> self() {
        return std::static_pointer_cast<ShelfPage>(shared_from_this());
    }
    void setSpotSize(engine::Size size) { spotSize_ = size; }
    std::vector<std::shared_ptr<ShelfItem>>& mutableItems() { return shelfItems_; }

private:
    void buildStrip(engine::Color3B tintColor, engine::Color3B nextTintColor, bool first,
                    bool last);
    void addBackground(engine::Vec2 centre, engine::Color3B back, engine::Color3B front);
    void layOutGrid();
    void layOutTiles(bool first, bool last);

    std::vector<std::shared_ptr<ShelfItem>> shelfItems_;
    ShelfType shelfType_ = ShelfType::Patterns;
    std::int32_t itemsPerRow_ = 4;
    std::int32_t itemsPerColumn_ = 2;
    engine::Color3B tintColor_;
    engine::Color3B nextTintColor_;
    std::shared_ptr<engine::Node> menuContainer_;
    engine::Size spotSize_;
};

}  // namespace game
