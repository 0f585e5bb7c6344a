/*
 * Drives a head's gaze and checks how the pupils, the tilt of the face and the parallax layers
 * answer together. A plain look at a point takes effect at once, while timed looks, following a
 * node and the counter-rotation of the hair need frames, so the tests step the host before reading
 * those. The last test covers the tap rectangle and the layers that carry accessories.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/characters/CharacterAnimator.h"
#include "game/characters/Head.h"
#include "game/characters/ParallaxController.h"
#include "game/characters/ParallaxingLayer.h"
#include "game/characters/Pupil.h"
#include "tests/game/characters/HeadFixture.h"

namespace {

using engine::Vec2;

// The expected distances are unscaled, with a pupil travel of 6 as in the phone cases of
// HeadKindsTest.
class HeadRigTest : public testsupport::HeadFixture {};

// How far the pupil is deflected, in the coordinates of its eye, to be held against
// maxTravelDistance().
float distanceFromHome(const game::Pupil& pupil) {
    return pupil.position().distance(pupil.homePos());
}

TEST_F(HeadRigTest, LookingAtTheHeadItselfLeavesTheFaceAtRest) {
    auto head = makeHead("guy", {160, 340});
    ASSERT_TRUE(head);
    const Vec2 w = head->worldPosition();
    head->lookAtPoint(w);
    EXPECT_FLOAT_EQ(head->faceHolder()->rotation(), 0);
    // The rest formula: home × (1 - 0.7 m.x, 1 - 0.2 m.y) at the point (0, 0).
    const auto& mouth = head->mouth();
    // With m at 0.05 on both axes, the guy's mouth at home (-2, 14) rests at (-1.93, 13.86): x
    // loses 3.5 percent and y 1 percent. So rest is close to home but not equal to it.
    EXPECT_FLOAT_EQ(mouth->position().x, float(-2 + (0 - -2) * 0.05 * 0.7));
    EXPECT_FLOAT_EQ(mouth->position().y, float(14 + (0 - 14) * 0.05 * 0.2));
    EXPECT_EQ(head->parallaxController()->position(), Vec2(0, 0));
}

TEST_F(HeadRigTest, PupilsAreDeflectedWithDistanceUpToTheirTravel) {
    auto head = makeHead("girl", {160, 300});
    ASSERT_TRUE(head);
    auto& pupil = *head->pupilL();
    EXPECT_DOUBLE_EQ(pupil.maxTravelDistance(), 6);
    const Vec2 eye = pupil.worldPosition();
    struct Case {
        float dx;
        float travel;
    } cases[] = {{0, 0}, {100, 3}, {200, 6}, {500, 6}};
    // Deflection grows linearly to the full 6 at 200 points and is clamped there: 100 points give
    // 100 / 200 * 6 = 3, and 500 still give 6.
    for (const Case& c : cases) {
        const Vec2 p = pupil.getEyePositionFromPosition(eye + Vec2(c.dx, 0));
        EXPECT_NEAR(p.x, c.travel, 1e-4) << c.dx;
        EXPECT_NEAR(p.y, 0, 1e-4) << c.dx;
    }
    // The offset is negative in y and longer than 200, so the clamp applies downward as well.
    const Vec2 up = pupil.getEyePositionFromPosition(eye + Vec2(0, -300));
    EXPECT_NEAR(up.y, -6, 1e-4);
}

TEST_F(HeadRigTest, LookAtAPointTiltsTheFaceAndLeansTheLayers) {
    auto head = makeHead("girl", {160, 300});
    ASSERT_TRUE(head);
    head->lookAtPoint({260, 300});
    EXPECT_NEAR(head->faceHolder()->rotation(), -3.4f, 1e-4);
    // The controller holds the offset of the point from the head, here 260 - 160 = 100 sideways.
    EXPECT_EQ(head->parallaxController()->position(), Vec2(100, 0));
    EXPECT_TRUE(head->eyesAreBusy());
    EXPECT_LE(distanceFromHome(*head->pupilL()), 6.0f + 1e-4f);
    EXPECT_GT(distanceFromHome(*head->pupilL()), 0);
    // The next frame turns the front hair back against the tilt, by the share its factor
    // does not keep.
    const auto& hair = head->frontHair();
    EXPECT_FLOAT_EQ(hair->rotationFactor(), 0.55f);
    // The hair is turned by the frame update, not by the look itself, so its rotation is read
    // after a step.
    host->step();
    const float tilt = head->faceHolder()->rotation();
    // With no tilt the next check would hold for hair that never turns.
    ASSERT_NE(tilt, 0);
    // For a tilt of -3.4 the hair turns by 0.45 * 3.4 = 1.53, which leaves 0.55 of the tilt,
    // -1.87.
    EXPECT_NEAR(hair->rotation(), -(1 - 0.55f) * tilt, 1e-4);
    head->lookAtPoint({160, 500});
    EXPECT_NEAR(head->faceHolder()->rotation(), 0, 1e-4) << "a point straight above: no tilt";
    host->step();
    EXPECT_NEAR(hair->rotation(), 0, 1e-4);
}

TEST_F(HeadRigTest, CounterRotationKeepsTheFactorsShareOfTheTilt) {
    auto layer = game::ParallaxingLayer::create();
    layer->setRotationFactor(0.3f);
    // The layer turns back by the share it does not keep: -(1 - 0.3) * 10 = -7.
    layer->rotateToRotation(10);
    EXPECT_FLOAT_EQ(layer->rotation(), -7);
    auto late = game::ParallaxingLayer::create();
    auto controller = game::ParallaxController::create();
    // The factor is looked at when the layer is added. Setting it afterwards does not put the
    // layer in the rotation list, so it has to be set first.
    controller->addLayer(late);
    late->setRotationFactor(1);
    controller->addLayer(layer);
    EXPECT_EQ(controller->rotationLayers().size(), 1u) << "a factor set after registering";
    EXPECT_EQ(controller->rotationLayers()[0], layer);
}

TEST_F(HeadRigTest, AnimatedLookHoldsThenComesBack) {
    auto head = makeHead("girl", {160, 300});
    ASSERT_TRUE(head);
    // The point is 240 to the right of the head, beyond the 200 that give full deflection, so both
    // pupils are expected near 6.
    head->lookAtPointAnimatedForDuration({400, 300}, 1.0f);
    EXPECT_TRUE(head->eyesAreBusy());
    host->stepSeconds(0.5);
    EXPECT_NEAR(head->pupilL()->position().x, 6, 0.05);
    EXPECT_NEAR(head->pupilR()->position().x, 6, 0.05);
    // 1.5 s in total covers the one-second look and the way back, after which the pupils are
    // exactly at home and the eyes are free.
    host->stepSeconds(1.0);
    EXPECT_FALSE(head->eyesAreBusy());
    EXPECT_EQ(head->pupilL()->position(), Vec2(0, 0));
    EXPECT_EQ(head->pupilR()->position(), Vec2(0, 0));
}

TEST_F(HeadRigTest, CrossEyedLookAtTheNose) {
    auto head = makeHead("guy", {160, 300});
    ASSERT_TRUE(head);
    head->lookAtNoseForDuration(0.45f);
    // Read just before the 0.45 s run out, while the pupils are still turned inward and down.
    host->stepSeconds(0.4);
    EXPECT_GT(head->pupilL()->position().x, 0) << "the left pupil looks right";
    EXPECT_LT(head->pupilR()->position().x, 0) << "the right pupil looks left";
    EXPECT_LT(head->pupilL()->position().y, 0);
    host->stepSeconds(0.6);
    EXPECT_EQ(head->pupilL()->position(), Vec2(0, 0));
    EXPECT_FALSE(head->eyesAreBusy());
}

TEST_F(HeadRigTest, FollowingANodeTracksItAndEndsWhenItLeavesTheWindow) {
    auto head = makeHead("girl", {160, 300});
    ASSERT_TRUE(head);
    auto item = engine::Node::create();
    item->setPosition({300, 300});
    scene->addChild(item);
    head->startFollowObject(item);
    host->step(2);
    EXPECT_TRUE(head->eyesAreBusy());
    EXPECT_GT(head->pupilL()->position().x, 0);
    EXPECT_LE(distanceFromHome(*head->pupilL()), 6.0f + 1e-4f);
    EXPECT_LT(head->faceHolder()->rotation(), 0) << "the face turns toward it";

    // The window is widened by a margin of 20 points, and its edge counts as inside: -20 keeps the
    // following alive and -21 ends it.
    item->setPosition({-20, 300});
    host->step(2);
    EXPECT_TRUE(head->eyesAreBusy()) << "20 points beyond the edge is still inside";
    item->setPosition({-21, 300});
    host->step();
    EXPECT_FALSE(head->eyesAreBusy()) << "one point more ends the following at once";
    EXPECT_FALSE(head->pupilL()->followObj());
    // The following ends at once, but the pupils take a moment to travel home.
    host->stepSeconds(0.2);
    EXPECT_EQ(head->pupilL()->position(), Vec2(0, 0));
}

TEST_F(HeadRigTest, AFollowedNodeThatIsRemovedOrFreedEndsTheFollowing) {
    auto head = makeHead("girl", {160, 300});
    ASSERT_TRUE(head);
    {
        // The item is scoped so that the test's own reference goes right after the removal. The
        // next step then finds the followed node out of the scene and no longer held here.
        auto item = engine::Node::create();
        item->setPosition({200, 200});
        scene->addChild(item);
        head->startFollowObject(item);
        host->step();
        item->removeFromParent();
    }
    host->step();
    EXPECT_FALSE(head->eyesAreBusy());
    EXPECT_FALSE(head->pupilR()->followObj());
}

TEST_F(HeadRigTest, TimedFollowWithoutTheFaceThenResets) {
    auto head = makeHead("girl", {160, 300});
    ASSERT_TRUE(head);
    auto item = engine::Node::create();
    item->setPosition({300, 300});
    scene->addChild(item);
    // The last argument keeps the face out of it, so the pupils alone track the item.
    head->startFollowObjectForDuration(item, 0.5f, false);
    host->stepSeconds(0.3);
    EXPECT_TRUE(head->eyesAreBusy());
    EXPECT_EQ(head->faceHolder()->rotation(), 0) << "the face stays";
    EXPECT_FALSE(head->followFace());
    host->stepSeconds(1.0);
    EXPECT_FALSE(head->eyesAreBusy());
    EXPECT_EQ(head->pupilL()->position(), Vec2(0, 0));
}

TEST_F(HeadRigTest, FaceAndEyesAreRefusedWhileFollowing) {
    auto head = makeHead("girl", {160, 300});
    ASSERT_TRUE(head);
    auto item = engine::Node::create();
    item->setPosition({200, 300});
    scene->addChild(item);
    // Five seconds keep the following active while the next call asks for another look, which must
    // leave both the face flag and the controller untouched.
    head->startFollowObjectForDuration(item, 5, false);
    head->faceAndEyesToPoint({0, 0}, 1);
    EXPECT_FALSE(head->followFace()) << "unchanged";
    EXPECT_FALSE(head->parallaxController()->isUpdating());

    head->stopFollowObject();
    // Gives the pupils time to return before the same kind of request is made again, this time to
    // be accepted.
    host->stepSeconds(1);
    head->faceAndEyesToPoint({60, 300}, 1);
    EXPECT_TRUE(head->followFace());
    host->stepSeconds(0.6);
    // The point is 100 to the left, the mirror image of a look 100 to the right, so the tilt is
    // 3.4 instead of -3.4.
    EXPECT_NEAR(head->faceHolder()->rotation(), 3.4f, 1e-3);
    // The head breathes, so the lean's height is off by the breath.
    EXPECT_FLOAT_EQ(head->parallaxController()->position().x, -100);
    EXPECT_NEAR(head->parallaxController()->position().y, 0, 2.5);
    host->stepSeconds(1.5);
    EXPECT_NEAR(head->faceHolder()->rotation(), 0, 1e-4);
    EXPECT_EQ(head->parallaxController()->position(), Vec2(0, 0));
    EXPECT_FALSE(head->eyesAreBusy());
}

TEST_F(HeadRigTest, TapRectangleAndAccessoryCarriers) {
    auto head = makeHead("girl", {160, 340});
    ASSERT_TRUE(head);
    // From home (160, 340) the rectangle spans x from 100 to 220 and y from 318 to 438. The lower
    // edges belong to it and the upper ones do not, so (100, 318) hits while x = 220 or y = 438
    // misses.
    EXPECT_TRUE(head->checkIfPointInHead({100, 318}));
    EXPECT_TRUE(head->checkIfPointInHead({219.9f, 437.9f}));
    EXPECT_FALSE(head->checkIfPointInHead({220, 400}));
    EXPECT_FALSE(head->checkIfPointInHead({150, 438}));
    EXPECT_FALSE(head->checkIfPointInHead({99.9f, 400}));

    const std::pair<const char*, engine::Node*> carriers[] = {
        {"Hat", head->hatLayer().get()},
        {"HairAccessory", head->hairAccessoryHolder().get()},
        {"Headband", head->frontHair().get()},
        {"TightHat", head->frontHair().get()},
        {"Glasses", head->glassesHolder().get()},
        {"Earrings", head->firstAccessoryLayer().get()},
        {"Mustache", head->secondAccessoryLayer().get()},
        {"EyePatch", head->eyePatch().get()},
        {"Scarf", nullptr},
        {"hat", nullptr},
    };
    // Types match by exact case, so "hat" finds nothing although "Hat" does. An unknown type gives
    // null, and several types may share a carrier, as "Headband" and "TightHat" share the front
    // hair.
    for (const auto& [type, layer] : carriers) {
        EXPECT_EQ(head->getLayerForAccessoryType(type).get(), layer) << type;
    }
}

}  // namespace
