#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Sprite;
}

namespace game {

// Plays named frame animations on a head's registered face layers ("c_l_a_1.png", ... for
// character c, layer l, animation a) and posts "animationDidFinishPlaying" when the first
// animated layer's frames end. Each notification carries the number of the play that started
// it, so a listener can tell a replaced play's end from the current one's.
class CharacterAnimator : public std::enable_shared_from_this<CharacterAnimator> {
public:
    static constexpr const char* kDidFinishNotification = "animationDidFinishPlaying";

    static std::shared_ptr<CharacterAnimator> initWithName(std::string name);

    // Registers a layer; a second registration under a name replaces the first in place.
    void addAnimationLayer(std::shared_ptr<engine::Sprite> layer, const std::string& layerName);
    // Plays the animation on every layer that has frames for it, in registration order; the
    // first such layer carries the end call. Answers the play's number, or 0 when no layer
    // had frames (nothing plays and no notification comes).
    std::uint64_t playAnimation(const std::string& animation, bool restoreFrame);
    void animationDidFinish(std::uint64_t play);
    // Frames counted for the prefix × frame delay.
    float getAnimationDuration(const std::string& prefix) const;
    // The length of `animation` on the layer that would carry its end call; 0 without frames.
    float durationOfAnimation(const std::string& animation) const;

    bool isAnimating() const { return isAnimating_; }
    void setIsAnimating(bool animating) { isAnimating_ = animating; }
    float frameDelay() const { return frameDelay_; }
    const std::string& name() const { return name_; }
    std::shared_ptr<engine::Sprite> layer(const std::string& layerName) const;

private:
    std::string prefixFor(const std::string& layerName, const std::string& animation) const;

    std::vector<std::pair<std::string, std::shared_ptr<engine::Sprite>>> layers_;
    std::string name_;
    float frameDelay_ = 1.0f / 15;
    bool isAnimating_ = false;
    std::uint64_t plays_ = 0;
};

}  // namespace game
