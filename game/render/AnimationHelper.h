#pragma once

#include <memory>
#include <string>

namespace engine {
class Animation;
}

namespace game {

// Frame animations from numbered sprite frames: "<prefix>1.png", "<prefix>2.png", ...
class AnimationHelper {
public:
    // The cached frames prefix + 1 .. count, in order, skipping missing ones, each shown for
    // `delay` seconds. A count of 0 or less gives an animation without frames.
    static std::shared_ptr<engine::Animation> animationWithFrame(const std::string& prefix,
                                                                 int frameCount, double delay);
};

// How many numbered frames a prefix has in the frame cache, remembered once found.
class FrameCounter {
public:
    // The number of consecutive frames from 1; a positive count is remembered and answered
    // from then on without looking at the cache, 0 is asked afresh each time.
    static int getNumberOfFramesInAnimation(const std::string& prefix);
    static void emptyCache();
};

}  // namespace game
