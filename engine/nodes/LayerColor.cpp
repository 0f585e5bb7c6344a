#include "engine/nodes/LayerColor.h"

#include "engine/Director.h"
#include "engine/gl/Renderer.h"

namespace engine {

std::shared_ptr<LayerColor> LayerColor::create(Color4B color) {
    Size size;
    if (auto* director = Director::current()) size = director->winSize();
    return create(color, size);
}

std::shared_ptr<LayerColor> LayerColor::create(Color4B color, Size size) {
    auto layer = std::make_shared<LayerColor>();
    layer->setContentSize(size);
    layer->setColor({color.r, color.g, color.b});
    layer->setOpacity(color.a);
    layer->setIgnoreAnchorPointForPosition(true);
    return layer;
}

void LayerColor::draw(Renderer& renderer, const Mat4& transform) {
    const Color4F c =
        Color4F::fromBytes({color().r, color().g, color().b, opacity()}).premultiplied();
    const Color4B pm{static_cast<std::uint8_t>(c.r * 255 + 0.5f),
                     static_cast<std::uint8_t>(c.g * 255 + 0.5f),
                     static_cast<std::uint8_t>(c.b * 255 + 0.5f), opacity()};
    const Size s = contentSize();
    const V2F_C4B_T2F quad[4] = {
        {{0, 0}, pm}, {{s.width, 0}, pm}, {{0, s.height}, pm}, {{s.width, s.height}, pm}};
    renderer.drawQuad(transform, quad, nullptr);
}

}  // namespace engine
