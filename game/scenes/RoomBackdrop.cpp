#include "game/scenes/RoomBackdrop.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"

namespace game {

std::shared_ptr<RoomBackdrop> RoomBackdrop::create(
    const std::shared_ptr<engine::Sprite>& back, const std::shared_ptr<engine::Node>& middleHolder,
    const std::shared_ptr<engine::Sprite>& middle) {
    if (!back || !middle || !middleHolder || !back->texture() || !middle->texture()) return nullptr;
    const engine::Size size = back->contentSize();
    if (!(middle->contentSize() == size) || back->scaleX() != middle->scaleX() ||
        back->scaleY() != middle->scaleY() || !(back->position() == middle->position()))
        return nullptr;
    // The part of the layers the holders show at rest (the window), at the size the layers are
    // drawn (a tablet's double-size screen shows them doubled) and on the screen's grid of
    // pixels: the bake holds the very pixels the screen would, and is drawn texel for pixel.
    const float scale =
        engine::Director::current() ? engine::Director::current()->contentScaleFactor() : 1.f;
    const engine::Size drawn{size.width * std::abs(back->scaleX()),
                             size.height * std::abs(back->scaleY())};
    const engine::Vec2 position = back->position();
    const engine::Vec2 corner{position.x - back->anchorPoint().x * drawn.width,
                              position.y - back->anchorPoint().y * drawn.height};
    const engine::Size shown = middleHolder->contentSize();
    const engine::Vec2 origin{std::floor(std::max(corner.x, 0.f) * scale) / scale,
                              std::floor(std::max(corner.y, 0.f) * scale) / scale};
    const engine::Vec2 end{std::min(corner.x + drawn.width, shown.width),
                           std::min(corner.y + drawn.height, shown.height)};
    if (end.x <= origin.x || end.y <= origin.y) return nullptr;
    auto target = engine::RenderTexture::create(int(std::ceil(end.x - origin.x)),
                                                int(std::ceil(end.y - origin.y)));
    if (!target) return nullptr;
    target->beginWithClear({0, 0, 0, 0});
    for (const auto& layer : {back, middle}) {
        layer->setPosition(position - origin);
        target->visitNode(*layer);
        layer->setPosition(position);
    }
    target->end();

    auto backdrop = std::make_shared<RoomBackdrop>();
    backdrop->back_ = back;
    backdrop->middle_ = middle;
    backdrop->middleHolder_ = middleHolder;
    backdrop->home_ = middleHolder->position();
    // GL textures are bottom-up.
    backdrop->baked_ = engine::Sprite::createWithTexture(target->texture());
    if (!backdrop->baked_) return nullptr;
    backdrop->baked_->setFlipY(true);
    backdrop->baked_->setAnchorPoint({0, 0});
    backdrop->baked_->setPosition(origin);
    backdrop->baked_->setOpaque(true);
    backdrop->addChild(backdrop->baked_);
    return backdrop;
}

void RoomBackdrop::visit(engine::Renderer& renderer, const engine::Mat4& parentTransform) {
    const auto middleHolder = middleHolder_.lock();
    const engine::Node* backHolder = parent();
    // The pan's eased moves there and back may leave a trace of rounding.
    constexpr float kSlack = 1e-3f;
    showsBaked_ = middleHolder && backHolder && middleHolder->isVisible() &&
                  middleHolder->position().distance(home_) < kSlack &&
                  backHolder->position().distance(home_) < kSlack;
    baked_->setVisible(showsBaked_);
    back_->setVisible(!showsBaked_);
    middle_->setVisible(!showsBaked_);
    Node::visit(renderer, parentTransform);
}

}  // namespace game
