/*
 * Shows the frames of an animation on a sprite by turning progress into a frame index. sprite_ is
 * set at the start and cleared on stop or detach, and update() does nothing without it. Only
 * stop() puts the original frame back. Clones share the animation, while reverse() builds a new
 * one.
 */
#include "engine/actions/Animate.h"

#include <algorithm>
#include <vector>

#include "engine/actions/Animation.h"
#include "engine/nodes/Sprite.h"
#include "platform/log/Log.h"

namespace engine {

Animate::Animate(std::shared_ptr<Animation> animation) : animation_(std::move(animation)) {
    if (!animation_) {
        platform::logWarning("Engine", "An animate action was given no animation; it does nothing");
        // An empty animation stands in, so the other methods need no null check.
        animation_ = Animation::create({}, 0);
    }
    setDuration(animation_->duration());
}

std::shared_ptr<Animate> Animate::create(std::shared_ptr<Animation> animation) {
    return std::make_shared<Animate>(std::move(animation));
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    if (target && !sprite_)
        platform::logWarning("Engine", "An animate action runs on sprites only; skipped");
    originalFrame_ =
        sprite_ && animation_->restoreOriginalFrame() ? sprite_->displayFrame() : nullptr;
    // Makes the first update set a frame even if its index equals the one left from an earlier
    // run.
    showing_ = false;
}

void Animate::stop() {
    if (sprite_ && target() && originalFrame_) sprite_->setDisplayFrame(originalFrame_);
    sprite_ = nullptr;
    originalFrame_.reset();
    ActionInterval::stop();
}

void Animate::detachFromTarget() {
    sprite_ = nullptr;
    originalFrame_.reset();
    ActionInterval::detachFromTarget();
}

void Animate::update(float t) {
    const auto& frames = animation_->frames();
    if (!sprite_ || !target() || frames.empty()) return;
    // With 4 frames, t 0.5 gives index 2, and t 1 gives 4, held to 3. Negative t is raised to 0
    // before the unsigned cast.
    const float position = std::max(t, 0.f) * static_cast<float>(frames.size());
    const std::size_t index = std::min(static_cast<std::size_t>(position), frames.size() - 1);
    if (showing_ && index == shown_) return;
    sprite_->setDisplayFrame(frames[index]);
    shown_ = index;
    showing_ = true;
}

std::shared_ptr<Action> Animate::clone() const {
    return create(animation_);
}

std::shared_ptr<FiniteTimeAction> Animate::reverse() const {
    // Copies the pointers in reverse order, so both animations share the same frames.
    std::vector<std::shared_ptr<SpriteFrame>> frames(animation_->frames().rbegin(),
                                                     animation_->frames().rend());
    return create(Animation::create(std::move(frames), animation_->delayPerFrame(),
                                    animation_->restoreOriginalFrame()));
}

}  // namespace engine
