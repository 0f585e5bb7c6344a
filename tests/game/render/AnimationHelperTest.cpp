/*
 * Checks how numbered sprite frames are counted and gathered into animations, and that the screen
 * centre follows the window. The fixture puts one-pixel frames without a texture into the
 * director's frame cache, and the helpers find them there by prefix and number. The counter
 * remembers what it has found between calls, so teardown empties it to keep counts from reaching
 * the next test.
 */
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/actions/Animation.h"
#include "game/render/AnimationHelper.h"
#include "game/render/QKGeometryUtils.h"
#include "platform/app/DeviceProfile.h"

namespace {

using game::AnimationHelper;
using game::FrameCounter;

class AnimationHelperTest : public ::testing::Test {
protected:
    void TearDown() override { FrameCounter::emptyCache(); }
    void cacheFrames(const std::string& prefix, std::initializer_list<int> numbers) {
        for (int n : numbers) {
            // The frame's number doubles as its x origin, so a test can tell which frame it got
            // back.
            director.spriteFrameCache().addSpriteFrame(
                engine::SpriteFrame::create(nullptr, {float(n), 0, 1, 1}),
                prefix + std::to_string(n) + ".png");
        }
    }
    engine::Director director{{320, 568}, 1};  // frames and counts need no drawing
};

TEST_F(AnimationHelperTest, CountsRunUntilTheFirstGapAndAreRememberedOnceFound) {
    cacheFrames("blink_", {1, 2, 3, 4});
    EXPECT_EQ(FrameCounter::getNumberOfFramesInAnimation("blink_"), 4);
    // The fifth frame arrives after the count was found, so 4 is still the answer until the
    // counter's cache is emptied.
    cacheFrames("blink_", {5});
    EXPECT_EQ(FrameCounter::getNumberOfFramesInAnimation("blink_"), 4) << "remembered";
    FrameCounter::emptyCache();
    EXPECT_EQ(FrameCounter::getNumberOfFramesInAnimation("blink_"), 5);

    cacheFrames("gap_", {1, 2, 4});
    EXPECT_EQ(FrameCounter::getNumberOfFramesInAnimation("gap_"), 2);

    EXPECT_EQ(FrameCounter::getNumberOfFramesInAnimation("later_"), 0);
    cacheFrames("later_", {1});
    EXPECT_EQ(FrameCounter::getNumberOfFramesInAnimation("later_"), 1) << "0 is not remembered";
}

TEST_F(AnimationHelperTest, AnimationsHoldTheFramesThatExistInOrder) {
    cacheFrames("gap_", {1, 2, 4});
    auto animation = AnimationHelper::animationWithFrame("gap_", 4, 0.05);
    ASSERT_EQ(animation->frames().size(), 3u);
    // Frame 3 is missing and is skipped, so index 2 holds frame 4. The counter differs here: it
    // stops at the gap.
    EXPECT_EQ(animation->frames()[2]->rect.origin.x, 4);
    EXPECT_FLOAT_EQ(animation->delayPerFrame(), 0.05f);
    EXPECT_TRUE(AnimationHelper::animationWithFrame("gap_", 0, 0.05)->frames().empty());
    EXPECT_TRUE(AnimationHelper::animationWithFrame("none_", 3, 0.05)->frames().empty());
}

TEST_F(AnimationHelperTest, TheScreenCentreIsHalfTheWindow) {
    EXPECT_EQ(game::QKGeometryUtils::centerOfScreen(), engine::Vec2(160, 284));
    // Once this second director exists, the centre comes from its 768 by 1024 window.
    engine::Director tablet{{768, 1024}, 2};
    EXPECT_EQ(game::QKGeometryUtils::centerOfScreen(), engine::Vec2(384, 512));
}

}  // namespace
