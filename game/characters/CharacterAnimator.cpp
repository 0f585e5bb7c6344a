/*
 * Plays one named animation across the registered sprite layers and reports its end once.
 * playAnimation walks the layers in registration order, builds a frame prefix for each and hangs
 * the end call on the first layer that has frames. That call reaches animationDidFinish, which
 * posts the notification, so registration order decides which layer times the whole play.
 */
#include "game/characters/CharacterAnimator.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/Sprite.h"
#include "game/render/AnimationHelper.h"
#include "platform/app/Services.h"
#include "platform/notifications/NotificationCenter.h"

namespace game {

std::shared_ptr<CharacterAnimator> CharacterAnimator::initWithName(std::string name) {
    auto animator = std::make_shared<CharacterAnimator>();
    animator->name_ = std::move(name);
    return animator;
}

void CharacterAnimator::addAnimationLayer(std::shared_ptr<engine::Sprite> layer,
                                          const std::string& layerName) {
    // Null layers are dropped here, which lets playAnimation use the stored sprites without a
    // check.
    if (!layer) return;
    for (auto& [name, existing] : layers_) {
        if (name == layerName) {
            existing = std::move(layer);
            return;
        }
    }
    layers_.emplace_back(layerName, std::move(layer));
}

std::shared_ptr<engine::Sprite> CharacterAnimator::layer(const std::string& layerName) const {
    for (const auto& [name, sprite] : layers_) {
        if (name == layerName) return sprite;
    }
    return nullptr;
}

// Name "guy", layer "eyeL" and animation "blink" give "guy_eyeL_blink_".
std::string CharacterAnimator::prefixFor(const std::string& layerName,
                                         const std::string& animation) const {
    return name_ + "_" + layerName + "_" + animation + "_";
}

std::uint64_t CharacterAnimator::playAnimation(const std::string& animation, bool restoreFrame) {
    std::uint64_t play = 0;
    for (const auto& [layerName, sprite] : layers_) {
        const std::string prefix = prefixFor(layerName, animation);
        const int frames = FrameCounter::getNumberOfFramesInAnimation(prefix);
        if (frames == 0) continue;
        isAnimating_ = true;
        auto flipBook = engine::Animation::create(
            AnimationHelper::animationWithFrame(prefix, frames, frameDelay_)->frames(), frameDelay_,
            restoreFrame);
        std::shared_ptr<engine::Action> action = engine::Animate::create(flipBook);
        if (play == 0) {
            // Counted up before use, so the first play is number 1 and 0 stays free to mean that
            // nothing played.
            play = ++plays_;
            // The end call holds the animator weakly, because the sprite that runs it may outlive
            // the animator.
            std::weak_ptr<CharacterAnimator> self = weak_from_this();
            action = engine::Sequence::create(engine::Animate::create(flipBook),
                                              engine::CallFunc::create([self, play] {
                                                  if (auto animator = self.lock()) {
                                                      animator->animationDidFinish(play);
                                                  }
                                              }));
        }
        // Cuts off a play still running on this sprite, together with its end call if this layer
        // carried it.
        sprite->stopAllActions();
        sprite->runAction(action);
    }
    return play;
}

void CharacterAnimator::animationDidFinish(std::uint64_t play) {
    // Cleared before the post, so a listener can raise it again, as Head::animDone does for its
    // hold.
    isAnimating_ = false;
    if (auto* center = platform::Services::current().notifications) {
        center->post(kDidFinishNotification, this, play);
    }
}

float CharacterAnimator::getAnimationDuration(const std::string& prefix) const {
    // Twelve frames at 1/15 s each make 0.8 s; a prefix without frames gives 0.
    return float(FrameCounter::getNumberOfFramesInAnimation(prefix)) * frameDelay_;
}

float CharacterAnimator::durationOfAnimation(const std::string& animation) const {
    for (const auto& [layerName, sprite] : layers_) {
        const float d = getAnimationDuration(prefixFor(layerName, animation));
        if (d > 0) return d;
    }
    return 0;
}

}  // namespace game
