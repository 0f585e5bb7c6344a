/*
 * Builds the frame list that the playing actions share, dropping null entries so that readers of
 * frames() need no null check.
 */
#include "engine/actions/Animation.h"

#include "platform/log/Log.h"

namespace engine {

// The duration counts only the kept frames: three entries, one of them null, at 0.1 s each last
// 0.2 s.
Animation::Animation(std::vector<std::shared_ptr<SpriteFrame>> frames, float delayPerFrame,
                     bool restoreOriginalFrame)
    : delay_(delayPerFrame > 0 ? delayPerFrame : 0), restore_(restoreOriginalFrame) {
    frames_.reserve(frames.size());
    for (auto& f : frames) {
        if (f) {
            frames_.push_back(std::move(f));
        } else {
            platform::logWarning("Engine", "An animation was given a null frame; it is left out");
        }
    }
}

std::shared_ptr<Animation> Animation::create(std::vector<std::shared_ptr<SpriteFrame>> frames,
                                             float delayPerFrame, bool restoreOriginalFrame) {
    return std::make_shared<Animation>(std::move(frames), delayPerFrame, restoreOriginalFrame);
}

}  // namespace engine
