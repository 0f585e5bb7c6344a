#pragma once

#include <memory>

#include "engine/nodes/Sprite.h"

namespace engine {
class GLProgram;
class Texture2D;
}  // namespace engine

namespace game {

// The cutting board sprite: a private copy of the board picture with the garment's outline cut
// out of it, so that the pattern under the board shows through in the garment's shape.
class GarmentOutline : public engine::Sprite {
public:
    // The garment is shown this tall on the board (points; a tablet's value is not twice the
    // phone's)...
    static constexpr float kShownHeight = 260;
    static constexpr float kShownHeightTablet = 560;
    // ...unless it is shorter than this, when it is shown at this height's scale.
    static constexpr float kMinHeight = 220;
    static constexpr float kMinHeightTablet = 440;

    GarmentOutline();
    ~GarmentOutline() override;

    // `rotation` and the offsets are accepted and not used. A missing board picture is logged
    // and leaves an empty sprite.
    static std::shared_ptr<GarmentOutline> create(engine::Size garmentSize,
                                                  std::shared_ptr<engine::Texture2D> garmentTexture,
                                                  float rotation = 0, float offsetX = 0,
                                                  float offsetY = 0);

    // The scale at which a garment of `garmentHeight` points is shown.
    static float scaleFactorForHeight(float garmentHeight, bool tablet);

    // Computes the scale and the cut's rectangle and cuts the outline into the board.
    void renderGarmentOutline();
    // Clears the board's pixels where `source` is opaque, over `rect` (points of `target`).
    void blendTexture(const engine::Texture2D& source, const engine::Texture2D& target,
                      engine::Rect rect) const;

    const std::shared_ptr<engine::Texture2D>& garmentTexture() const { return garmentTexture_; }
    engine::Size garmentSize() const { return garmentSize_; }
    float scaleFactor() const { return scaleFactor_; }
    engine::Rect renderRect() const { return renderRect_; }
    const std::shared_ptr<engine::GLProgram>& shaderMask() const { return shaderMask_; }

private:
    void initWithGarmentSize(engine::Size garmentSize,
                             std::shared_ptr<engine::Texture2D> garmentTexture);

    std::shared_ptr<engine::Texture2D> garmentTexture_;
    engine::Size garmentSize_;
    float scaleFactor_ = 1;
    engine::Rect renderRect_;
    std::shared_ptr<engine::GLProgram> shaderMask_;
};

}  // namespace game
