#pragma once

#include <memory>

#include "engine/actions/ActionInterval.h"

namespace engine {

class Animation;
class Sprite;
struct SpriteFrame;

// Plays an animation on a sprite target, one frame after another over the animation's
// duration. An empty animation shows nothing and is done at once.
class Animate : public ActionInterval {
public:
    explicit Animate(std::shared_ptr<Animation> animation);
    static std::shared_ptr<Animate> create(std::shared_ptr<Animation> animation);

    const std::shared_ptr<Animation>& animation() const { return animation_; }

    void startWithTarget(Node* target) override;
    // Puts the original frame back when the animation asks for it.
    void stop() override;
    void detachFromTarget() override;
    void update(float t) override;
    std::shared_ptr<Action> clone() const override;
    // The frames in reverse order.
    std::shared_ptr<FiniteTimeAction> reverse() const override;

private:
    std::shared_ptr<Animation> animation_;
    Sprite* sprite_ = nullptr;
    std::shared_ptr<SpriteFrame> originalFrame_;
    std::size_t shown_ = 0;
    bool showing_ = false;
};

}  // namespace engine
