#pragma once

#include <memory>

#include "engine/nodes/Node.h"

namespace engine {
class Sprite;
}

namespace game {

// The dressing room's wall and floor with the middle layer over them, as the window shows them
// at rest, baked once into one picture drawn without blending while both stand at rest, which
// fills the screen once instead of twice. Anywhere else (the accessory box's pan moves them
// opposite ways; the framed picture moves them into its square) the two layers are drawn as
// they are. The backdrop sits in the back layer's holder, before the back sprite, and chooses
// on each visit.
class RoomBackdrop : public engine::Node {
public:
    // Null when the two cannot be baked: no render target, or layers of different sizes.
    static std::shared_ptr<RoomBackdrop> create(const std::shared_ptr<engine::Sprite>& back,
                                                const std::shared_ptr<engine::Node>& middleHolder,
                                                const std::shared_ptr<engine::Sprite>& middle);

    void visit(engine::Renderer& renderer, const engine::Mat4& parentTransform) override;
    // Whether the last visit drew the baked picture.
    bool showsBaked() const { return showsBaked_; }
    const std::shared_ptr<engine::Sprite>& baked() const { return baked_; }

private:
    std::shared_ptr<engine::Sprite> back_, middle_, baked_;
    std::weak_ptr<engine::Node> middleHolder_;
    engine::Vec2 home_;  // where both holders stand at rest
    bool showsBaked_ = false;
};

}  // namespace game
