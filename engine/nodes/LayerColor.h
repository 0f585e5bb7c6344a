#pragma once

#include <memory>

#include "engine/nodes/Node.h"

namespace engine {

// A rectangle of one colour; by default as large as the window.
class LayerColor : public Node {
public:
    static std::shared_ptr<LayerColor> create(Color4B color);
    static std::shared_ptr<LayerColor> create(Color4B color, Size size);

    void draw(Renderer& renderer, const Mat4& transform) override;
};

}  // namespace engine
