/*
 * Draws one untextured quad in the node's displayed colour and opacity. The create functions lead
 * to the one that takes a size, which stores the colour as node colour and opacity, so that values
 * cascading from a parent tint and fade the rectangle too.
 */
#include "engine/nodes/LayerColor.h"

#include "engine/Director.h"

namespace engine {

std::shared_ptr<LayerColor> LayerColor::create() {
    return create({0, 0, 0, 0});
}

std::shared_ptr<LayerColor> LayerColor::create(Color4B color) {
    Size size;
    if (auto* director = Director::current()) size = director->winSize();
    return create(color, size);
}

std::shared_ptr<LayerColor> LayerColor::create(Color4B color, Size size) {
    auto layer = std::make_shared<LayerColor>();
    // Replaces the window size that the Layer constructor set.
    layer->setContentSize(size);
    layer->setColor({color.r, color.g, color.b});
    layer->setOpacity(color.a);
    return layer;
}

void LayerColor::draw(Renderer& renderer, const Mat4& transform) {
    const Color3B c = displayedColor();
    const std::uint8_t opacity = displayedOpacity();
    if (opacity == 0 && blend_ == BlendFunc::premultiplied()) return;  // draws nothing
    const float a = opacity / 255.f;
    // Colour is multiplied by alpha and rounded to the nearest step: (200, 100, 50) at opacity 128
    // becomes (100, 50, 25) with alpha 128.
    const Color4B pm{static_cast<std::uint8_t>(c.r * a + 0.5f),
                     static_cast<std::uint8_t>(c.g * a + 0.5f),
                     static_cast<std::uint8_t>(c.b * a + 0.5f), opacity};
    const Size s = contentSize();
    const V2F_C4B_T2F quad[4] = {
        {{0, 0}, pm}, {{s.width, 0}, pm}, {{0, s.height}, pm}, {{s.width, s.height}, pm}};
    // A solid colour needs no blending: drawn without, it also hides what it covers entirely.
    const bool solid = opacity == 255 && blend_ == BlendFunc::premultiplied();
    renderer.drawQuad(transform, quad, nullptr, solid ? BlendFunc::opaque() : blend_);
}

}  // namespace engine
