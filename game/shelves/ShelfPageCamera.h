#pragma once

#include <memory>

#include "game/shelves/ShelfPage.h"

namespace game {

// The workbench's camera page: one row whose spots share the width, re-laid whenever an item
// (a photo print) joins it.
class ShelfPageCamera : public ShelfPage {
public:
    static constexpr float kMoveDuration = 0.3f;

    static std::shared_ptr<ShelfPageCamera> create(std::vector<std::shared_ptr<ShelfItem>> items,
                                                   engine::Color3B tintColor,
                                                   engine::Color3B nextTintColor);

    void addItem(const std::shared_ptr<ShelfItem>& item) override { addItem(item, false); }
    // Appends the item and re-lays the whole row; animated, items and camera shadows move to
    // their new spots.
    void addItem(const std::shared_ptr<ShelfItem>& item, bool animated);
    bool hasPhotoPattern() const;
    // Removes the last-listed photo print and its shadow; nothing when there is none.
    void removePhotoPattern();
};

}  // namespace game
