#pragma once

#include <memory>

#include "engine/nodes/Sprite.h"
#include "platform/views/PlatformView.h"

namespace game {

// A node that stands for a platform view (the camera preview) in a scene. The engine does not
// draw the view: while the node has a parent the view stands in the window's layer of
// platform views, behind the transparent game, and the node keeps the view's visibility,
// alpha, size and placement in step with its own. Callers size and place the node before
// adding it. Main thread only.
class UIViewWrapper : public engine::Sprite {
public:
    static std::shared_ptr<UIViewWrapper> wrapperForUIView(
        std::shared_ptr<platform::PlatformView> view);
    explicit UIViewWrapper(std::shared_ptr<platform::PlatformView> view);

    const std::shared_ptr<platform::PlatformView>& uiItem() const { return uiItem_; }

    void setVisible(bool visible) override;
    void setOpacity(std::uint8_t opacity) override;
    // The view's frame and bounds both become (0, 0, width, height).
    void setContentSize(engine::Size size) override;
    void setPosition(engine::Vec2 position) override;
    void setAnchorPoint(engine::Vec2 anchor) override;
    void setRotation(float degrees) override;
    void setScaleX(float scale) override;
    void setScaleY(float scale) override;

    // Places the view where the node and its ancestors put it on the screen (the platform's
    // y axis points down, the engine's up).
    void updateUIViewTransform();

protected:
    void setParent(engine::Node* parent) override;

private:
    std::shared_ptr<platform::PlatformView> uiItem_;
};

}  // namespace game
