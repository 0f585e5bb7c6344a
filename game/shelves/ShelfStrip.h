#pragma once

#include <memory>

#include "engine/base/Geometry.h"
#include "engine/nodes/Node.h"

namespace engine {
class Texture2D;
}

namespace game {

// A workbench shelf page's fabric strip: the next page's cloth, the page's own cloth up to its
// seam, the shadow and the stitches, four tinted full-width layers of the strip's art, baked
// once into one small texture and drawn from it, the cloth without blending: one screen of
// strip filled once instead of four times, the same pixels.
//
// Left of the seam the strip repeats every kPeriod points (the weave and the stitches' dashes),
// so the bake keeps three periods of it and the seam's end, and the strip is drawn as copies
// of the middle period followed by the seam's piece. Only the rows the next page's cloth covers
// are drawn unblended; the soft top edge above them stays blended.
class ShelfStrip : public engine::Node {
public:
    // Points of one repeat of the strip's pattern, and of the seam's end of the strip, on the
    // phone (doubled on the tablet).
    static constexpr float kPeriod = 12;
    static constexpr float kSeamEnd = 36;

    // The strip with the page's own cloth tinted `front` and the next page's `back`, anchored
    // at its centre; null when the strip's art is not loaded or cannot be baked.
    static std::shared_ptr<ShelfStrip> create(engine::Color3B back, engine::Color3B front);

    void draw(engine::Renderer& renderer, const engine::Mat4& transform) override;
    const std::shared_ptr<engine::Texture2D>& texture() const { return texture_; }

private:
    std::shared_ptr<engine::Texture2D> texture_;
    float unit_ = 1;
    // Rows of the strip (content space, y up) the next page's cloth covers: opaque.
    float clothBottom_ = 0, clothTop_ = 0;
};

}  // namespace game
