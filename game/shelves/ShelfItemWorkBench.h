#pragma once

#include <memory>

#include "game/shelves/ShelfItem.h"

namespace game {

// The base of the workbench's kinds: an item let go anywhere inside the screen inset by a
// margin counts as dropped on the target; outside it, the item flies home. A pinch or rotation
// lifts the item too.
class ShelfItemWorkBench : public ShelfItem {
public:
    static constexpr float kDropMargin = 40;  // phone points; doubled on a tablet

    static std::shared_ptr<ShelfItemWorkBench> create(const std::string& thumbName,
                                                      const std::string& thumbShadowName,
                                                      const std::string& fullSizeName,
                                                      const std::shared_ptr<GameLayer>& gameLayer);

    void zoomOrRotationBegan() override;
    void dragEndedOutsideShelf() override;
    void dragEndedOnTarget() override;
    // A fresh copy for the spot this item left (the kinds that stay where they are dropped).
    virtual std::shared_ptr<ShelfItemWorkBench> createIdenticalItem() { return nullptr; }
};

}  // namespace game
