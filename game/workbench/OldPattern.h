#pragma once

#include <memory>

#include "engine/nodes/Sprite.h"

namespace game {

// The sprite of a board's pattern. While it and its children (the movable print) draw, GL's
// scissor test clips them to the board's window: it follows the board sideways as the surface
// pages, and is fixed to the screen vertically.
class OldPattern : public engine::Sprite {
public:
    ~OldPattern() override;

    static std::shared_ptr<OldPattern> createWithTexture(
        std::shared_ptr<engine::Texture2D> texture);

    // The window in points of the screen (origin bottom left) for a sprite whose world x is
    // `worldX`, on a screen `screenHeight` points tall.
    static engine::Rect clipWindow(float worldX, float screenHeight, bool tablet);

    void visit(engine::Renderer& renderer, const engine::Mat4& parentTransform) override;
};

}  // namespace game
