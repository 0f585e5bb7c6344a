#pragma once

#include <memory>
#include <string>

#include "engine/nodes/Node.h"

namespace engine {

class Texture2D;

// Draws a rectangle of a texture, tinted by its colour and opacity. Anchored at its centre.
class Sprite : public Node {
public:
    Sprite();

    // From an image file (through the director's texture cache); null if it cannot be loaded.
    static std::shared_ptr<Sprite> create(const std::string& fileName);
    static std::shared_ptr<Sprite> createWithTexture(std::shared_ptr<Texture2D> texture);
    // `rect` in points of the texture, from its top-left corner.
    static std::shared_ptr<Sprite> createWithTexture(std::shared_ptr<Texture2D> texture, Rect rect);

    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    void setTexture(std::shared_ptr<Texture2D> texture, Rect rect);
    Rect textureRect() const { return rect_; }
    bool flipX() const { return flipX_; }
    void setFlipX(bool f) { flipX_ = f; }
    bool flipY() const { return flipY_; }
    void setFlipY(bool f) { flipY_ = f; }

    void draw(Renderer& renderer, const Mat4& transform) override;

private:
    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    bool flipX_ = false, flipY_ = false;
};

}  // namespace engine
