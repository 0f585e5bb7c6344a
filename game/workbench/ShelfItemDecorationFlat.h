#pragma once

#include <memory>
#include <string>

#include "game/workbench/ShelfItemDecoration.h"

namespace game {

// A flat decoration (a seam, a pocket, lace...): it lies under the raised ones on the board,
// and the worn garment piece draws it into its own copy of the pattern instead of carrying a
// sprite, so it never falls off.
class ShelfItemDecorationFlat : public ShelfItemDecoration {
public:
    static std::shared_ptr<ShelfItemDecorationFlat> create(const std::string& name,
                                                           const std::shared_ptr<ShelfRoom>& room);

    ShelfItemKind kind() const override { return ShelfItemKind::FlatDecoration; }
    void dragEndedOnTarget() override;
    bool isFlat() const override { return true; }
    // Draws the decoration's frame into `target` where it lies in the space of the sprite
    // whose texture `target` is; a frame stored turned in its atlas is drawn upright too.
    void renderOntoTexture(const engine::Texture2D& target) override;

protected:
    std::shared_ptr<ShelfItemDecoration> makeSibling() const override;
};

}  // namespace game
