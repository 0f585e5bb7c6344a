#pragma once

#include <memory>
#include <vector>

namespace engine {

struct SpriteFrame;

// The frames of a flip-book animation, each shown for the same time. Fixed once made, so
// that the actions playing it can share it.
class Animation {
public:
    // Null frames are left out with a log line; a negative delay counts as zero.
    Animation(std::vector<std::shared_ptr<SpriteFrame>> frames, float delayPerFrame,
              bool restoreOriginalFrame = false);
    static std::shared_ptr<Animation> create(std::vector<std::shared_ptr<SpriteFrame>> frames,
                                             float delayPerFrame,
                                             bool restoreOriginalFrame = false);

    const std::vector<std::shared_ptr<SpriteFrame>>& frames() const { return frames_; }
    float delayPerFrame() const { return delay_; }
    // Whether the sprite shows its frame from before the animation again when it ends.
    bool restoreOriginalFrame() const { return restore_; }
    float duration() const { return delay_ * static_cast<float>(frames_.size()); }

private:
    std::vector<std::shared_ptr<SpriteFrame>> frames_;
    float delay_;
    bool restore_;
};

}  // namespace engine
