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

    // The cut keeps this far (points, doubled on a tablet) under the board's top edge, clear
    // of its ruler, when the board's bottom is covered.
    static constexpr float kWindowTopMargin = 8;

    // `rotation` and the offsets are accepted and not used. A missing board picture is logged
    // and leaves an empty sprite.
    static std::shared_ptr<GarmentOutline> create(engine::Size garmentSize,
                                                  std::shared_ptr<engine::Texture2D> garmentTexture,
                                                  float rotation = 0, float offsetX = 0,
                                                  float offsetY = 0);
    // The same, on a board whose bottom is covered up to `coveredUpTo` (the height above the
    // screen's bottom where the workbench's shelf ends): the cut is centred in the board's
    // window above the cover, and shown smaller if it is too tall for it. With no cover (0),
    // the cut is centred on the board.
    static std::shared_ptr<GarmentOutline> createAbove(
        float coveredUpTo, engine::Size garmentSize,
        std::shared_ptr<engine::Texture2D> garmentTexture);

    // The scale at which a garment of `garmentHeight` points is shown on an uncovered board.
    static float scaleFactorForHeight(float garmentHeight, bool tablet);
    // Where a cut `cutHeight` points tall sits on a board `boardHeight` tall whose lowest
    // `hiddenBelow` points are covered: its gap under the board's top edge, and the factor
    // (at most 1) that makes it fit the window. `topMargin` is kept under the top edge when
    // the board is covered.
    struct Placement {
        float gapFromTop;
        float fit;
    };
    static Placement placeCut(float cutHeight, float boardHeight, float hiddenBelow,
                              float topMargin);

    // The height above the screen's bottom up to which the board is covered; 0: none.
    float coveredUpTo() const { return coveredUpTo_; }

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
    float coveredUpTo_ = 0;
    engine::Rect renderRect_;
    std::shared_ptr<engine::GLProgram> shaderMask_;
};

}  // namespace game
