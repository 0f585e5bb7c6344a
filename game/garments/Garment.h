#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/gl/GL.h"
#include "engine/nodes/Node.h"

namespace engine {
class Sprite;
class Texture2D;
}  // namespace engine

namespace game {

class GarmentPiece;

// What the figure wears: a window-sized node whose space is the window's, holding the pieces
// of one garment. It finds the piece under a touch, measures itself and draws its current
// cuts, plain and at full size, into a texture: the outline the workbench cuts its boards from.
class Garment : public engine::Node {
public:
    ~Garment() override;

    const std::vector<std::shared_ptr<GarmentPiece>>& garmentPieces() const { return pieces_; }
    const std::shared_ptr<engine::Texture2D>& pattern() const { return pattern_; }

    // The first piece under `world` (a point in world space), or null.
    std::shared_ptr<GarmentPiece> pieceAtPosition(engine::Vec2 world) const;
    virtual engine::Size garmentSize() const { return {}; }
    // Draws the outline into `texture`, which has the garment's size.
    virtual void renderToTexture(const engine::Texture2D& texture);
    // Draws one sprite, with the transform of its node chain, into `texture`.
    static void renderSprite(engine::Sprite& sprite, const engine::Texture2D& texture,
                             GLenum blendSrc, GLenum blendDst);

protected:
    void initWithPattern(std::shared_ptr<engine::Texture2D> pattern);
    void addPiece(std::shared_ptr<GarmentPiece> piece) { pieces_.push_back(std::move(piece)); }
    // Sets the pattern offsets of a piece's three masks (phone values, doubled on tablets
    // unless given).
    static void setTextureOffsets(GarmentPiece& piece, engine::Vec2 offset);
    // Binds a framebuffer on `texture`, clears it, runs `draw`, puts the old binding back.
    static void drawIntoCleared(const engine::Texture2D& texture,
                                const std::function<void()>& draw);
    static void drawNode(engine::Node& node, const engine::Texture2D& texture);

private:
    std::vector<std::shared_ptr<GarmentPiece>> pieces_;
    std::shared_ptr<engine::Texture2D> pattern_;
};

}  // namespace game
