/*
 * Keeps a one-row page laid out by dividing the container's width anew among its items whenever
 * one is added. The base page owns the list and the container; addItem extends that list, then
 * gives every item, old and new, a home, and photo prints and cameras a shadow beside them in the
 * container. Taking a photo print out leaves the remaining items where they are.
 */
#include "game/shelves/ShelfPageCamera.h"

#include <algorithm>

#include "engine/actions/MoveTo.h"
#include "engine/nodes/Sprite.h"
#include "game/shelves/ShelfItem.h"

namespace game {

namespace {

bool isPrint(const ShelfItem& item) {
    return item.kind() == ShelfItemKind::Print || item.kind() == ShelfItemKind::PhotoPrint;
}

}  // namespace

std::shared_ptr<ShelfPageCamera> ShelfPageCamera::create(
    std::vector<std::shared_ptr<ShelfItem>> items, engine::Color3B tintColor,
    engine::Color3B nextTintColor) {
    // addItem hands items a shared pointer to the page through self(), which works only once a
    // shared_ptr owns the page.
    auto page = std::make_shared<ShelfPageCamera>();
    page->initWithType(ShelfType::Camera, std::move(items), tintColor, nextTintColor, false, false);
    return page;
}

void ShelfPageCamera::addItem(const std::shared_ptr<ShelfItem>& added, bool animated) {
    auto& items = mutableItems();
    items.push_back(added);
    added->setPage(self());
    const float u = unit();
    const auto& container = menuContainer();
    const engine::Size size = container->contentSize();
    // The new item is already counted, so the divisor is at least 1. A container 300 wide with
    // three items gives spots of 100, centred at 50, 150 and 250.
    const engine::Size spot{size.width / static_cast<float>(items.size()), size.height};
    setSpotSize(spot);
    const engine::Vec2 shadowOffset{u, -u};
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        const float x = spot.width / 2 + spot.width * static_cast<float>(i);
        const float y = size.height - spot.height / 2 - (isPrint(*item) ? 4 * u : 0);
        // Read before addChild below gives the item a parent. Without animation a new item takes
        // its place now, because its shadow is first set from its position.
        const bool unplaced = item->parent() == nullptr;
        if (unplaced && !animated) item->setPosition({x, y});
        item->setHomePosition({x, y});
        item->setRotation(0);

        const bool photo = item->kind() == ShelfItemKind::PhotoPrint;
        const bool camera = item->kind() == ShelfItemKind::Camera;
        // A shadow is made once and reused by later layouts; when its art is missing the item goes
        // without.
        if ((photo || camera) && !item->shadow()) {
            if (auto shadow = engine::Sprite::createWithSpriteFrameName(item->thumbShadowName())) {
                shadow->setPosition(item->position() + shadowOffset);
                shadow->setScale(item->scaleX() * (photo ? 1.3f : 2.f));
                container->addChild(shadow);
                item->setShadow(shadow);
            }
        }
        if (auto shadow = item->shadow()) {
            const engine::Vec2 at = item->homePosition() + shadowOffset;
            if (photo) {
                shadow->setPosition(at);
                item->setPosition(item->homePosition());
            } else if (camera && animated) {
                shadow->runAction(engine::MoveTo::create(kMoveDuration, at));
            } else if (camera) {
                shadow->setPosition(at);
            }
        }
        if (unplaced) container->addChild(item);
        if (animated) {
            item->runAction(engine::MoveTo::create(kMoveDuration, item->homePosition()));
        } else {
            item->setPosition(item->homePosition());
        }
    }
}

bool ShelfPageCamera::hasPhotoPattern() const {
    return std::any_of(shelfItems().begin(), shelfItems().end(),
                       [](const auto& item) { return item->kind() == ShelfItemKind::PhotoPrint; });
}

void ShelfPageCamera::removePhotoPattern() {
    auto& items = mutableItems();
    auto it = std::find_if(items.rbegin(), items.rend(), [](const auto& item) {
        return item->kind() == ShelfItemKind::PhotoPrint;
    });
    if (it == items.rend()) return;
    // This copy keeps the item alive after the erase, for the removals below.
    auto item = *it;
    // base() of a reverse iterator is one past its element: for a print at index 2, it.base() is
    // index 3 and next(it).base() is index 2.
    items.erase(std::next(it).base());
    if (auto shadow = item->shadow()) shadow->removeFromParent(true);
    item->removeFromParent(true);
}

}  // namespace game
