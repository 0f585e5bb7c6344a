/*
 * Finds numbered sprite frames by name through the current director, to build an animation from
 * them or to count them. The counts sit in one table shared by the whole process.
 */
#include "game/render/AnimationHelper.h"

#include <map>
#include <vector>

#include "engine/Director.h"
#include "engine/actions/Animation.h"

namespace game {

namespace {

// Without a director no frame is found, so animations come out empty and uncounted prefixes give
// 0.
std::shared_ptr<engine::SpriteFrame> frameNamed(const std::string& prefix, int number) {
    auto* director = engine::Director::current();
    if (!director) return nullptr;
    return director->spriteFrameCache().spriteFrameByName(prefix + std::to_string(number) + ".png");
}

std::map<std::string, int>& counts() {
    static std::map<std::string, int> table;
    return table;
}

}  // namespace

std::shared_ptr<engine::Animation> AnimationHelper::animationWithFrame(const std::string& prefix,
                                                                       int frameCount,
                                                                       double delay) {
    std::vector<std::shared_ptr<engine::SpriteFrame>> frames;
    for (int i = 1; i <= frameCount; ++i) {
        if (auto frame = frameNamed(prefix, i)) frames.push_back(std::move(frame));
    }
    return engine::Animation::create(std::move(frames), static_cast<float>(delay));
}

int FrameCounter::getNumberOfFramesInAnimation(const std::string& prefix) {
    auto& table = counts();
    if (auto it = table.find(prefix); it != table.end()) return it->second;
    // Counting stops at the first gap: with frames 1, 2, 3 and 5 the result is 3, whereas
    // animationWithFrame asked for 5 would use all four.
    int count = 0;
    while (frameNamed(prefix, count + 1)) ++count;
    if (count > 0) table[prefix] = count;
    return count;
}

// Call this when the frames of a counted prefix change, because a remembered count is not checked
// again.
void FrameCounter::emptyCache() {
    counts().clear();
}

}  // namespace game
