/*
 * Keeps a platform view in step with a scene node. Each overridden setter stores the value in the
 * sprite and passes it to the view: visibility, alpha and size directly, placement through
 * updateUIViewTransform, which folds the node and its ancestors into one affine transform. Without
 * a view, the sprite alone changes. A change to an ancestor reaches the view at the next placement
 * call on this node.
 */
#include "game/render/UIViewWrapper.h"

#include <cmath>
#include <numbers>

#include "engine/Director.h"
#include "platform/app/Services.h"

namespace game {

std::shared_ptr<UIViewWrapper> UIViewWrapper::wrapperForUIView(
    std::shared_ptr<platform::PlatformView> view) {
    return std::make_shared<UIViewWrapper>(std::move(view));
}

UIViewWrapper::UIViewWrapper(std::shared_ptr<platform::PlatformView> view)
    : uiItem_(std::move(view)) {}

void UIViewWrapper::setParent(engine::Node* parent) {
    // A null parent takes the view off the screen. With a parent but no view layer, the view is
    // left alone and the sprite is still attached.
    if (uiItem_) {
        auto* layer = platform::Services::current().views;
        if (parent && layer) {
            layer->addAtBack(uiItem_);
        } else if (!parent) {
            uiItem_->removeFromSuperview();
        }
    }
    Sprite::setParent(parent);
}

void UIViewWrapper::setVisible(bool visible) {
    Sprite::setVisible(visible);
    if (uiItem_) uiItem_->setHidden(!visible);
}

void UIViewWrapper::setOpacity(std::uint8_t opacity) {
    if (uiItem_) uiItem_->setAlpha(opacity / 255.0);
    Sprite::setOpacity(opacity);
}

void UIViewWrapper::setContentSize(engine::Size size) {
    // The transform also uses the size but is not rebuilt here, so set the size before the
    // position.
    Sprite::setContentSize(size);
    if (!uiItem_) return;
    uiItem_->setFrame({0, 0, size.width, size.height});
    uiItem_->setBounds({0, 0, size.width, size.height});
}

void UIViewWrapper::setPosition(engine::Vec2 position) {
    // The sprite has to store the value first, as the transform is computed from what the node
    // reports.
    Sprite::setPosition(position);
    updateUIViewTransform();
}

void UIViewWrapper::setAnchorPoint(engine::Vec2 anchor) {
    Sprite::setAnchorPoint(anchor);
    updateUIViewTransform();
}

void UIViewWrapper::setRotation(float degrees) {
    Sprite::setRotation(degrees);
    updateUIViewTransform();
}

void UIViewWrapper::setScaleX(float scale) {
    Sprite::setScaleX(scale);
    updateUIViewTransform();
}

void UIViewWrapper::setScaleY(float scale) {
    Sprite::setScaleY(scale);
    updateUIViewTransform();
}

void UIViewWrapper::updateUIViewTransform() {
    if (!uiItem_) return;
    constexpr double kRadiansPerDegree = std::numbers::pi / 180;
    double screenHeight = 0;
    if (auto* director = engine::Director::current()) screenHeight = director->winSize().height;
    // Each step below acts on points before the steps already taken: the walk starts at this
    // node and goes up to the root.
    auto t = platform::AffineTransform::identity().translated(0, screenHeight);
    for (const engine::Node* node = this; node; node = node->parent()) {
        const engine::Size size = node->contentSize();
        const engine::Vec2 anchor = node->anchorPoint();
        const engine::Vec2 at = node->position();
        if (node->ignoreAnchorPointForPosition()) {
            // Cancels the anchor shift that ends this pass, provided the node is neither turned
            // nor scaled.
            t = t.translated(size.width * anchor.x, size.height * anchor.y);
        }
        if (const engine::Node* parent = node->parent()) {
            const double phi = parent->rotation() * kRadiansPerDegree;
            // This is (x, -y) turned by the parent's angle: with the parent at 90 degrees, (10, 0)
            // becomes (0, 10), ten points down.
            t = t.translated(at.x * std::cos(phi) + at.y * std::sin(phi),
                             at.x * std::sin(phi) - at.y * std::cos(phi));
        } else {
            t = t.translated(at.x, -at.y);
        }
        t = t.rotated(node->rotation() * kRadiansPerDegree);
        t = t.scaled(node->scaleX(), node->scaleY());
        t = t.translated(-size.width * anchor.x, -size.height * anchor.y);
    }
    uiItem_->setTransform(t);
}

}  // namespace game
