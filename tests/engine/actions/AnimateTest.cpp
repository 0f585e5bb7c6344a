/*
 * Plays short flip-book animations on a sprite by hand-stepped time and checks which frame is
 * displayed after each step. The fixture keeps four distinct frames: the first is the sprite's own
 * picture and the other three make up the animations. Each test needs a step of zero first,
 * because that step starts the action and shows its first frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/actions/Actions.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/SpriteFrame.h"
#include "tests/engine/actions/ActionFixture.h"

namespace {

using engine::Animate;
using engine::Animation;
using engine::SpriteFrame;

class AnimateTest : public testsupport::ActionFixture {
protected:
    AnimateTest() {
        for (int i = 0; i < 4; ++i) {
            frames.push_back(SpriteFrame::create(nullptr, {float(i) * 10, 0, 10, 10}));
        }
        sprite->setDisplayFrame(frames[0]);
        root->addChild(sprite);
    }
    // Both members are initialised before the constructor body runs, so the sprite already exists
    // when the body gives it a frame.
    std::vector<std::shared_ptr<SpriteFrame>> frames;
    std::shared_ptr<engine::Sprite> sprite = engine::Sprite::create();
};

TEST_F(AnimateTest, ShowsEachFrameForItsDelayAndRestoresTheOriginalWhenAsked) {
    for (bool restore : {true, false}) {
        // Starting from a frame outside the animation lets a restored picture be told from the
        // last one played.
        sprite->setDisplayFrame(frames[0]);
        auto animation = Animation::create({frames[1], frames[2], frames[3]}, 0.5f, restore);
        auto animate = Animate::create(animation);
        EXPECT_FLOAT_EQ(animate->duration(), 1.5f);
        sprite->runAction(animate);
        const std::shared_ptr<SpriteFrame> expected[] = {frames[1], frames[2], frames[3]};
        step(0);
        for (const auto& frame : expected) {
            EXPECT_EQ(sprite->displayFrame(), frame) << restore;
            step(0.5f);
        }
        // Three steps of 0.5 s have used up the 1.5 s, so the action has ended and been removed.
        EXPECT_EQ(sprite->displayFrame(), restore ? frames[0] : frames[3]) << restore;
        EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
    }
}

TEST_F(AnimateTest, ReversePlaysTheFramesBackwards) {
    auto animate = Animate::create(Animation::create({frames[1], frames[2], frames[3]}, 1));
    sprite->runAction(animate->reverse());
    step(0);
    EXPECT_EQ(sprite->displayFrame(), frames[3]);
    step(1);
    EXPECT_EQ(sprite->displayFrame(), frames[2]);
    step(1);
    EXPECT_EQ(sprite->displayFrame(), frames[1]);
}

TEST_F(AnimateTest, EmptyAnimationsAndNonSpriteTargetsChangeNothingAndEnd) {
    sprite->runAction(Animate::create(Animation::create({}, 0.5f, true)));
    sprite->runAction(Animate::create(nullptr));
    auto node = addNode();
    node->runAction(Animate::create(Animation::create({frames[1]}, 0.5f)));
    step(0);
    EXPECT_EQ(sprite->displayFrame(), frames[0]);
    EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
    // The single frame lasts 0.5 s, so one second outlasts it even on a node that can't display
    // it.
    step(1);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

}  // namespace
