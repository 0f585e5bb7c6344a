#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/gl/Renderer.h"
#include "engine/nodes/Node.h"
#include "engine/textures/SpriteFrame.h"

namespace engine {

class Texture2D;

// Draws a rectangle of a texture (or a sprite frame of an atlas), tinted by its colour and
// opacity. Anchored at its centre.
class Sprite : public Node {
public:
    Sprite();

    // An empty sprite: draws nothing until it gets a texture or a frame.
    static std::shared_ptr<Sprite> create();
    // From an image file (through the director's texture cache); null if it cannot be loaded.
    static std::shared_ptr<Sprite> create(const std::string& fileName);
    static std::shared_ptr<Sprite> createWithTexture(std::shared_ptr<Texture2D> texture);
    // `rect` in points of the texture, from its top-left corner.
    static std::shared_ptr<Sprite> createWithTexture(std::shared_ptr<Texture2D> texture, Rect rect);
    static std::shared_ptr<Sprite> createWithSpriteFrame(std::shared_ptr<SpriteFrame> frame);
    // Null, with a log line, when the frame cache has no such frame.
    static std::shared_ptr<Sprite> createWithSpriteFrameName(const std::string& name);

    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    // Shows `rect` of `texture` (the whole texture when rect is empty).
    void setTexture(std::shared_ptr<Texture2D> texture, Rect rect = {});
    Rect textureRect() const { return rect_; }
    void setTextureRect(Rect rect);

    // Shows a frame: its texture, rect, rotation and trim offset; the content size becomes the
    // frame's untrimmed size.
    void setDisplayFrame(std::shared_ptr<SpriteFrame> frame);
    std::shared_ptr<SpriteFrame> displayFrame() const;
    bool isFrameDisplayed(const SpriteFrame* frame) const { return frame && frame == frame_.get(); }

    bool flipX() const { return flipX_; }
    void setFlipX(bool f) { flipX_ = f; }
    bool flipY() const { return flipY_; }
    void setFlipY(bool f) { flipY_ = f; }
    BlendFunc blendFunc() const { return blend_; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }
    // Art without transparency (a full-screen background): while fully opaque it is drawn
    // without blending, which is cheaper, and whatever it covers entirely is not drawn at all.
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    // Art opaque only in part (a curtain with a soft edge): `core`, rects in the sprite's
    // content space that do not overlap, holds no transparent texel, nor any within a texel
    // of it. While the sprite is fully opaque the core is drawn without blending and the rest
    // around it blended, the same pixels for less work. No rects: one blended quad again.
    const std::vector<Rect>& opaqueCore() const { return opaqueCore_; }
    void setOpaqueCore(std::vector<Rect> core) { opaqueCore_ = std::move(core); }

    void draw(Renderer& renderer, const Mat4& transform) override;
    // The quad draw() sends, in the sprite's own space: bottom-left, bottom-right, top-left,
    // top-right, with the displayed colour premultiplied. False when there is no texture.
    bool quad(V2F_C4B_T2F out[4]) const;

private:
    void drawAroundCore(Renderer& renderer, const Mat4& transform, const V2F_C4B_T2F q[4]) const;

    std::shared_ptr<Texture2D> texture_;
    std::shared_ptr<SpriteFrame> frame_;
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 offset_;  // of the drawn rect's origin inside the content size
    bool flipX_ = false, flipY_ = false;
    bool opaque_ = false;
    std::vector<Rect> opaqueCore_;
    BlendFunc blend_;
};

}  // namespace engine
