/*
 * Lays out the items of one shelf page and finds, adds and unlists them. Accessories get a column
 * of tiles; other types get a tinted strip with a grid, whose row and column counts buildStrip
 * must set before layOutGrid reads them. Items, tiles and shadows are children of one container,
 * and positions, home spots and hit tests use its coordinates. An item is held both in the page's
 * list and as the container's child, and the two are changed separately.
 */
#include "game/shelves/ShelfPage.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/nodes/Sprite.h"
#include "game/shelves/ShelfItem.h"
#include "game/shelves/ShelfStrip.h"

namespace game {

namespace {

constexpr float kPageWidth = 384;
constexpr float kContainerWidth = 320;
constexpr float kTileSpotWidth = 80;
constexpr float kTileSpotHeight = 65;
constexpr int kTileRows = 6;

std::shared_ptr<engine::Sprite> spriteNamed(const std::string& name) {
    return engine::Sprite::createWithSpriteFrameName(name);
}

}  // namespace

float ShelfPage::unit() {
    return engine::idiomUnit();
}

// The height comes from the background picture, so the layout follows the artwork; without that
// frame it is 0.
float ShelfPage::pageHeight() {
    auto background = spriteNamed("swipe_background_color2.png");
    return background ? background->contentSize().height : 0;
}

std::shared_ptr<ShelfPage> ShelfPage::create(ShelfType type,
                                             std::vector<std::shared_ptr<ShelfItem>> items,
                                             engine::Color3B tintColor,
                                             engine::Color3B nextTintColor, bool first, bool last) {
    // The page needs an owner before its setup runs, because the layout methods hand self() to the
    // items.
    auto page = std::make_shared<ShelfPage>();
    page->initWithType(type, std::move(items), tintColor, nextTintColor, first, last);
    return page;
}

void ShelfPage::initWithType(ShelfType type, std::vector<std::shared_ptr<ShelfItem>> items,
                             engine::Color3B tintColor, engine::Color3B nextTintColor, bool first,
                             bool last) {
    shelfItems_ = std::move(items);
    shelfType_ = type;
    tintColor_ = tintColor;
    nextTintColor_ = nextTintColor;
    menuContainer_ = engine::Node::create();
    if (type == ShelfType::Accessories) {
        layOutTiles(first, last);
    } else {
        buildStrip(tintColor, nextTintColor, first, last);
        layOutGrid();
    }
    // Added after the backgrounds, which are direct children of the page, so that the items are
    // drawn above them.
    addChild(menuContainer_);
}

void ShelfPage::addBackground(engine::Vec2 centre, engine::Color3B back, engine::Color3B front) {
    if (auto strip = ShelfStrip::create(back, front)) {
        strip->setPosition(centre);
        addChild(strip);
        return;
    }
    // Without a render target: the strip's layers one by one.
    const char* names[] = {"swipe_background_color2.png", "swipe_background_color1.png",
                           "swipe_background_shadow.png", "swipe_background_stitches.png"};
    // The order of the names is the drawing order, from the bottom up. Only the first two layers
    // are tinted; a missing frame leaves out its layer alone.
    for (int i = 0; i < 4; ++i) {
        auto sprite = spriteNamed(names[i]);
        if (!sprite) continue;
        sprite->setAnchorPoint({0.5f, 0.5f});
        sprite->setPosition(centre);
        if (i == 0) sprite->setColor(back);
        if (i == 1) sprite->setColor(front);
        addChild(sprite);
    }
}

void ShelfPage::buildStrip(engine::Color3B tintColor, engine::Color3B nextTintColor, bool first,
                           bool last) {
    const float u = unit();
    if (shelfType_ == ShelfType::Camera) {
        // A camera page puts its items in one row, so the width of a spot depends on their number.
        itemsPerRow_ = static_cast<std::int32_t>(shelfItems_.size());
        itemsPerColumn_ = 1;
    } else {
        itemsPerRow_ = 4;
        itemsPerColumn_ = 2;
    }
    const float w = kPageWidth * u;
    const float h = pageHeight();
    setContentSize({w, h});
    addBackground({w / 2, h / 2}, nextTintColor, tintColor);
    // The first and last pages get one more background beyond their outer edge, centred half a
    // page outside: at a unit of 1, x = -192 on the left and 576 on the right. Pulling the strip
    // past its end then shows colour instead of a gap.
    if (first) addBackground({-w / 2, h / 2}, tintColor, tintColor);
    if (last) addBackground({w + w / 2, h / 2}, nextTintColor, nextTintColor);

    const float inset = (shelfType_ == ShelfType::Decorations ? 18 : 16) * u;
    menuContainer_->setContentSize({kContainerWidth * u, h - inset});
    const engine::Size container = menuContainer_->contentSize();
    if (shelfType_ == ShelfType::Decorations) {
        for (int i = 0; i < 4; ++i) {
            auto box = spriteNamed("decoration_box.png");
            if (!box) continue;
            // Every second box sits 5 units higher; layOutGrid staggers the decorations in the
            // same columns.
            const float raise = (i % 2 == 1) ? 5 * u : 0;
            box->setPosition({i * container.width / 4 + box->contentSize().width / 2,
                              container.height / 2 + raise});
            menuContainer_->addChild(box);
        }
    }
    menuContainer_->setAnchorPoint({0.5f, 0.5f});
    menuContainer_->setPosition({w / 2, h / 2 + 26 * u});
    // A camera page without a camera or an album still gets a whole-width spot.
    spotSize_ = {container.width / static_cast<float>(std::max(itemsPerRow_, 1)),
                 container.height / static_cast<float>(std::max(itemsPerColumn_, 1))};
}

void ShelfPage::layOutGrid() {
    const float u = unit();
    const engine::Size container = menuContainer_->contentSize();
    auto me = self();
    for (std::size_t i = 0; i < shelfItems_.size(); ++i) {
        const auto& item = shelfItems_[i];
        // Spots fill from left to right, top row first. With four per row and spots 80 wide, item
        // 5 gets column 1 and row 1, so x = 120, and with two rows y is a quarter of the
        // container's height.
        const int column = static_cast<int>(i) % std::max(itemsPerRow_, 1);
        const int row = static_cast<int>(i) / std::max(itemsPerRow_, 1);
        const float x = spotSize_.width / 2 + spotSize_.width * column;
        float y = container.height - spotSize_.height / 2 - spotSize_.height * row;
        // Decorations are raised by 8 units in even columns and by 12 in odd ones.
        if (shelfType_ == ShelfType::Decorations) y += (8 + (column % 2 == 1 ? 4 : 0)) * u;
        item->setAnchorPoint({0.5f, 0.5f});
        item->setPosition({x, y});
        // The home spot equals the starting position, in container coordinates.
        item->setHomePosition({x, y});
        item->setPage(me);
        if (auto shadow = spriteNamed(item->thumbShadowName())) {
            // The shadow lies one unit to the right of the item and one below it, and is added
            // first so that the item covers it.
            shadow->setPosition({x + u, y - u});
            const bool doubled =
                shelfType_ == ShelfType::Camera || shelfType_ == ShelfType::Decorations;
            shadow->setScale(item->scaleX() * (doubled ? 2 : 1));
            menuContainer_->addChild(shadow);
            // Only these two kinds receive their shadow; for the others it is just a child of the
            // container and does not follow the item.
            if (item->kind() == ShelfItemKind::Camera ||
                item->kind() == ShelfItemKind::PhotoPrint) {
                item->setShadow(shadow);
            }
        }
        menuContainer_->addChild(item);
    }
}

void ShelfPage::layOutTiles(bool first, bool last) {
    const float u = unit();
    itemsPerRow_ = 1;
    itemsPerColumn_ = kTileRows;
    // The page is six spots high whatever the number of items: 80 by 390 at a unit of 1.
    setContentSize({kTileSpotWidth * u, kTileSpotHeight * kTileRows * u});
    spotSize_ = {kTileSpotWidth * u, kTileSpotHeight * u};
    const float h = contentSize().height;
    const float sw = spotSize_.width;
    const float sh = spotSize_.height;
    menuContainer_->setContentSize(contentSize());
    menuContainer_->setAnchorPoint({0.5f, 0.5f});
    menuContainer_->setPosition({contentSize().width / 2, h / 2});
    // The last page gets an empty tile in the spot after its final item: with four items it fills
    // the fifth spot, centred at y = 97.5 at a unit of 1.
    if (last) {
        if (auto tile = spriteNamed("accessories_shelf_tile.png")) {
            tile->setAnchorPoint({0.5f, 0.5f});
            tile->setPosition({sw / 2, h - sh / 2 - sh * static_cast<float>(shelfItems_.size())});
            menuContainer_->addChild(tile);
        }
    }
    auto me = self();
    // Bottom spot first, so that upper tiles and items cover lower ones.
    for (std::size_t n = shelfItems_.size(); n-- > 0;) {
        const auto& item = shelfItems_[n];
        const float i = static_cast<float>(n);
        const float x = sw / 2;
        // The item stands 10 units above the bottom edge of its spot, plus its own offset,
        // whatever its height. At a unit of 1, the first item with a height of 40 and no offset
        // gets 325 + 20 + 10 = 355.
        const float y =
            (h - sh) - sh * i + item->contentSize().height / 2 + 10 * u + item->shelfOffsetY();
        item->setAnchorPoint({0.5f, 0.5f});
        item->setPosition({x, y});
        item->setHomePosition({x, y});
        item->setPage(me);
        auto tile = spriteNamed(item->hasBox() ? "accessories_shelf_box_tile.png"
                                               : "accessories_shelf_tile.png");
        if (tile) {
            tile->setAnchorPoint(item->anchorPoint());
            tile->setPosition({sw / 2, h - sh / 2 - sh * i});
            menuContainer_->addChild(tile);
        }
        menuContainer_->addChild(item);
    }
    // The first page also gets an empty tile just above its top edge, outside its content size.
    if (first) {
        if (auto tile = spriteNamed("accessories_shelf_tile.png")) {
            tile->setAnchorPoint({0.5f, 0.5f});
            tile->setPosition({sw / 2, h + sh / 2});
            menuContainer_->addChild(tile);
        }
    }
}

std::shared_ptr<ShelfItem> ShelfPage::itemAtPoint(engine::Vec2 worldPoint) const {
    const engine::Vec2 p = convertPointToShelfCoordinates(worldPoint);
    for (const auto& item : shelfItems_) {
        const engine::Vec2 pos = item->position();
        const engine::Vec2 anchor = item->anchorPoint();
        // The hit area is a whole spot placed around the item's current position, not the outline
        // of its picture. It moves with the item, and where two areas overlap the one earlier in
        // the list wins.
        const engine::Rect spot(pos.x - spotSize_.width * anchor.x,
                                pos.y - spotSize_.height * anchor.y, spotSize_.width,
                                spotSize_.height);
        if (spot.containsPoint(p)) return item;
    }
    return nullptr;
}

engine::Vec2 ShelfPage::convertPointToShelfCoordinates(engine::Vec2 worldPoint) const {
    return menuContainer_->convertToNodeSpace(worldPoint);
}

// Sets neither the position nor the home spot, so the caller has to place the item.
void ShelfPage::addItem(const std::shared_ptr<ShelfItem>& item) {
    menuContainer_->addChild(item);
    shelfItems_.push_back(item);
    item->setPage(self());
}

bool ShelfPage::containsItemWithThumbnail(const std::string& thumbName) const {
    return std::any_of(shelfItems_.begin(), shelfItems_.end(),
                       [&](const auto& item) { return item->thumbName() == thumbName; });
}

bool ShelfPage::itemCanBeDragged(const ShelfItem& item) const {
    switch (item.kind()) {
        case ShelfItemKind::Decoration:
        case ShelfItemKind::FlatDecoration:
            return true;
        case ShelfItemKind::Print:
        case ShelfItemKind::PhotoPrint:
            // Prints can be dragged only from camera and pattern pages, while decorations can be
            // on a page of any type. Kinds not listed, accessories among them, get false.
            return shelfType_ == ShelfType::Camera || shelfType_ == ShelfType::Patterns;
        default:
            return false;
    }
}

// Compares addresses without reading the item, and returns false if it is not listed. The item
// remains a child of the container, but the erase invalidates iterators into the list, so it must
// not run inside a loop over the page's items.
bool ShelfPage::removeFromList(const ShelfItem* item) {
    auto it = std::find_if(shelfItems_.begin(), shelfItems_.end(),
                           [&](const auto& listed) { return listed.get() == item; });
    if (it == shelfItems_.end()) return false;
    shelfItems_.erase(it);
    return true;
}

}  // namespace game
