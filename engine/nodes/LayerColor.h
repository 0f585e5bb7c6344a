#pragma once

#include <memory>

#include "engine/gl/Renderer.h"
#include "engine/nodes/Layer.h"

namespace engine {

// A rectangle of one colour; by default transparent black over the whole window.
class LayerColor : public Layer {
public:
    static std::shared_ptr<LayerColor> create();
    static std::shared_ptr<LayerColor> create(Color4B color);
    static std::shared_ptr<LayerColor> create(Color4B color, Size size);

    BlendFunc blendFunc() const { return blend_; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }

    void draw(Renderer& renderer, const Mat4& transform) override;

private:
    BlendFunc blend_;
};

}  // namespace engine
