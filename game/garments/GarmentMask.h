#pragma once

#include <memory>
#include <string>

#include "engine/nodes/Sprite.h"

namespace engine {
class GLProgram;
class Texture2D;
}  // namespace engine

namespace game {

// One part of a garment piece: its sprite frame is the cut's art and serves as a mask; what it
// draws is the piece's pattern texture seen through that mask. The pattern lies over the space
// of the piece's parent (a window-sized node) at one texture point per point, so the parts of a
// piece show one continuous pattern and a stretched middle shows more of it, not a stretched one.
class GarmentMask : public engine::Sprite {
public:
    // A mask with no art yet: it draws nothing until it is given a frame.
    static std::shared_ptr<GarmentMask> createWithPattern(
        std::shared_ptr<engine::Texture2D> pattern);
    // Null, with a log line, when there is no such frame or no pattern.
    static std::shared_ptr<GarmentMask> initWithSpriteFrameName(
        const std::string& frameName, std::shared_ptr<engine::Texture2D> pattern);

    const std::shared_ptr<engine::Texture2D>& pattern() const { return pattern_; }
    void setPattern(std::shared_ptr<engine::Texture2D> pattern) { pattern_ = std::move(pattern); }
    float textureOffsetX() const { return textureOffsetX_; }
    void setTextureOffsetX(float x) { textureOffsetX_ = x; }
    float textureOffsetY() const { return textureOffsetY_; }
    void setTextureOffsetY(float y) { textureOffsetY_ = y; }
    const std::shared_ptr<engine::GLProgram>& shaderMask() const { return shaderMask_; }

    // Pattern coordinates for the current layout: left, top, right, bottom (v grows downwards).
    struct PatternRect {
        float uLeft, vTop, uRight, vBottom;
    };
    PatternRect patternCoordinates() const;

    void draw(engine::Renderer& renderer, const engine::Mat4& transform) override;

private:
    // For the sprite's own quad `q`, which the draw has already worked out.
    PatternRect patternCoordinates(const engine::V2F_C4B_T2F q[4]) const;

    std::shared_ptr<engine::Texture2D> pattern_;
    std::shared_ptr<engine::GLProgram> shaderMask_;
    float textureOffsetX_ = 0;
    float textureOffsetY_ = 0;
};

}  // namespace game
