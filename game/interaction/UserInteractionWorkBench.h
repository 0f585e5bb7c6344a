#pragma once

#include <cstdint>
#include <memory>

#include "game/interaction/UserInteraction.h"

namespace game {

class GarmentContainer;
class ScrollableWorkSurface;

// The workbench's router: its loose items are those of the board the work surface shows, kept
// as print at the bottom, flat decorations above it in arrival order and raised decorations on
// top, and capped per board by dropping the oldest decorations.
class UserInteractionWorkBench : public UserInteraction {
public:
    static constexpr std::int32_t kMaxObjects = 100;
    // Devices without a front camera are the small, slow ones.
    static constexpr std::int32_t kMaxObjectsSmallDevice = 50;

    using UserInteraction::UserInteraction;

    static std::shared_ptr<UserInteractionWorkBench> create(std::shared_ptr<Shelf> shelf);

    void addScrollableWorkSurface(std::shared_ptr<ScrollableWorkSurface> surface);
    const std::shared_ptr<ScrollableWorkSurface>& scrollableWorkSurface() const { return surface_; }

    // On the current board; without one there is nothing to find and nothing is kept.
    std::shared_ptr<ShelfItem> looseItemAtPoint(engine::Vec2 point) const override;
    void addLooseItem(const std::shared_ptr<ShelfItem>& item, bool atBottom) override;
    void removeLooseItem(const ShelfItem* item) override;
    bool hasLooseItem(const ShelfItem* item) const override;
    void sortLooseItems() override;

    static std::int32_t maxObjects();

private:
    GarmentContainer* currentBoard() const;

    std::shared_ptr<ScrollableWorkSurface> surface_;
};

}  // namespace game
