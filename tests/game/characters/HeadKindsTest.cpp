/*
 * Builds the four heads of the table through the factory, on a phone and on a tablet, and compares
 * their layers with the expected layout. The parameterized suite takes both its device profile and
 * its expected scale from the same parameter, so the two must agree. A second suite covers the
 * factory's name matching and the timing of the Lynx ears, which depends on a random draw that the
 * tests fix.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>

#include "engine/base/Random.h"
#include "engine/nodes/Sprite.h"
#include "game/characters/CharacterAnimator.h"
#include "game/characters/HeadGirl.h"
#include "game/characters/HeadLynx.h"
#include "game/characters/ParallaxController.h"
#include "game/characters/ParallaxingLayer.h"
#include "game/characters/Pupil.h"
#include "tests/game/characters/HeadFixture.h"

namespace {

using engine::Vec2;

// Expected values for one head. Positions are in phone points relative to the layer's parent, and
// the tests double them on the tablet; the rotation factor and the reaction pools are compared
// unscaled.
struct KindLayout {
    const char* name;
    const char* artwork;
    Vec2 face, art, leftEye, rightEye, mouth, browL, browR, eyePatch, frontHair, firstAccessory,
        glasses, secondAccessory, hat, hairAccessory;
    float frontHairRotation;
    std::vector<std::string> positivePool;
    std::size_t reactionPoolSize;
};

// Rows are filled by position, so the values must stay in the order the fields are declared. The
// name is the factory's key and the artwork a frame name, and their case can differ: "Sloth" goes
// with "sloth_head.png".
const KindLayout kKinds[] = {
    {"girl",
     "girl_head.png",
     {0, 6},
     {0, 32},
     {2, 13},
     {2, 13},
     {0, 16},
     {0, 16},
     {0, 13},
     {0, -2},
     {-3, 37},
     {80, 34},
     {0, -2},
     {0, 0},
     {-82, -37},
     {-82, -37},
     0.55f,
     {"3", "4", "15", "7"},
     8},
    {"guy",
     "guy_head.png",
     {0, 3},
     {0, 26},
     {0, 14},
     {-2, 13},
     {-2, 14},
     {-3, 14},
     {-2, 14},
     {-2, -1},
     {0, 59},
     {0, 2},
     {-2, -1},
     {0, 0},
     {-68, 8},
     {-68, 8},
     0.95f,
     {"3", "4", "6", "7"},
     10},
    {"Sloth",
     "sloth_head.png",
     {0, 7},
     {0, 28},
     {-2, 16},
     {-1, 16},
     {-1, 16},
     {-1, 15},
     {-1, 15},
     {0, 0},
     {0, 55},
     {0, -47},
     {0, 0},
     {0, 0},
     {0, 55},
     {0, 55},
     0.9f,
     {"3", "4", "5", "15"},
     10},
    {"Lynx",
     "lynx_head.png",
     {0, -6},
     {0, 30},
     {-5, 63},
     {-5, 63},
     {-5, 65},
     {-1, 65},
     {-5, 65},
     {-6, 21},
     {-85, -40},
     {86, 38},
     {-6, 21},
     {0, 15},
     {-86, -38},
     {-85, -40},
     1,
     {"3", "6", "11", "15", "100"},
     10},
};

// One run of the parameterized suite. The pointer refers into kKinds, which lives as long as the
// program, so a case can be copied without copying its row.
struct KindCase {
    const KindLayout* kind;
    bool tablet;
};

class HeadKindsTest : public testsupport::HeadFixture,
                      public ::testing::WithParamInterface<KindCase> {
protected:
    platform::DeviceProfile profile() const override {
        return *platform::DeviceProfile::named(GetParam().tablet ? "tablet" : "phone", 1);
    }
};

// The child of `parent` showing the frame.
engine::Node* childShowing(engine::Director& director, const engine::Node& parent,
                           const std::string& frame) {
    // Looks at direct children alone and returns the first match, so a sprite nested deeper is not
    // found. The cast skips children that are not sprites. Null means no match, which the callers
    // turn into a failure.
    auto f = director.spriteFrameCache().spriteFrameByName(frame);
    for (const auto& child : parent.children()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child.get());
        if (sprite && sprite->isFrameDisplayed(f.get())) return sprite;
    }
    return nullptr;
}

TEST_P(HeadKindsTest, EachKindBuildsItsLayersAtTheirPlaces) {
    const KindLayout& k = *GetParam().kind;
    // Tablet values are twice the phone ones: the guy's artwork at (0, 26) is expected at (0, 52).
    const float s = GetParam().tablet ? 2 : 1;
    auto head = makeHead(k.name, {160, 300});
    ASSERT_TRUE(head);
    EXPECT_EQ(head->name(), k.name);
    auto* art = childShowing(director(), *head->faceHolder(), k.artwork);
    ASSERT_TRUE(art) << "the head artwork";
    EXPECT_EQ(art->position(), k.art * s);
    // An eye is reached as the parent of its pupil.
    const std::pair<const char*, std::pair<engine::Node*, Vec2>> places[] = {
        {"face holder", {head->faceHolder().get(), k.face}},
        {"left eye", {head->pupilL()->parent(), k.leftEye}},
        {"right eye", {head->pupilR()->parent(), k.rightEye}},
        {"mouth", {head->mouth().get(), k.mouth}},
        {"left brow", {head->eyeBrowL().get(), k.browL}},
        {"right brow", {head->eyeBrowR().get(), k.browR}},
        {"eye patch", {head->eyePatch().get(), k.eyePatch}},
        {"front hair", {head->frontHair().get(), k.frontHair}},
        {"first accessory layer", {head->firstAccessoryLayer().get(), k.firstAccessory}},
        {"glasses", {head->glassesHolder().get(), k.glasses}},
        {"second accessory layer", {head->secondAccessoryLayer().get(), k.secondAccessory}},
        {"hat", {head->hatLayer().get(), k.hat}},
        {"hair accessory", {head->hairAccessoryHolder().get(), k.hairAccessory}},
    };
    // The assertion leaves the test when a layer is missing, so its position is not read through
    // null.
    for (const auto& [what, place] : places) {
        ASSERT_TRUE(place.first) << what;
        EXPECT_EQ(place.first->position(), place.second * s) << what;
    }
    // The first accessory layer hangs on the front hair, so its place in the table is relative to
    // the hair: for the guy on a phone, (0, 2) from hair at (0, 59).
    EXPECT_EQ(head->firstAccessoryLayer()->parent(), head->frontHair().get());
    EXPECT_EQ(head->pupilL()->parent(), head->eyeLidL()->parent());
    EXPECT_FLOAT_EQ(head->frontHair()->rotationFactor(), k.frontHairRotation);
    EXPECT_DOUBLE_EQ(head->pupilL()->maxTravelDistance(), 6 * s);
    EXPECT_DOUBLE_EQ(head->pupilR()->maxTravelDistance(), 6 * s);
    EXPECT_EQ(head->clickRect().size.width, 120 * s);
    for (const char* layer : {"eyeL", "eyeR", "mouth", "eyebrowL", "eyebrowR"}) {
        EXPECT_TRUE(head->characterAnimator()->layer(layer)) << layer;
    }
    // The nose is an animator layer for the Lynx alone, although the fixture supplies a nose frame
    // under the other names as well.
    EXPECT_EQ(bool(head->characterAnimator()->layer("nose")), std::string(k.name) == "Lynx");
    // The pool is compared as a list, so order counts as well as content. For the animation
    // collection just the size is checked.
    EXPECT_EQ(head->positiveRecations().allObjects(), k.positivePool);
    EXPECT_EQ(head->animationCollection().allObjects().size(), k.reactionPoolSize);
    // Every rotating layer was registered after its factor was set.
    const auto& rotating = head->parallaxController()->rotationLayers();
    EXPECT_NE(std::find(rotating.begin(), rotating.end(), head->hatLayer()), rotating.end());
}

TEST_P(HeadKindsTest, KindSpecificLayers) {
    const KindLayout& k = *GetParam().kind;
    const float s = GetParam().tablet ? 2 : 1;
    auto head = makeHead(k.name, {160, 300});
    ASSERT_TRUE(head);
    const std::string name = k.name;
    if (name == "girl") {
        auto* ears = childShowing(director(), *head->faceHolder(), "girl_ears.png");
        ASSERT_TRUE(ears);
        EXPECT_EQ(ears->zOrder(), -20) << "behind her head artwork";
        auto& girl = static_cast<game::HeadGirl&>(*head);
        ASSERT_TRUE(girl.backHairHolder());
        // Her back hair is a child of the figure, not of the head. The fixture adds the head at
        // 2000, so -2 keeps the hair behind it.
        EXPECT_EQ(girl.backHairHolder()->parent(), figure.get());
        EXPECT_EQ(girl.backHairHolder()->zOrder(), -2);
        for (const auto& hair : girl.backNeckHolder()->children()) {
            auto* layer = static_cast<game::ParallaxingLayer*>(hair.get());
            // The home is part of this position and is not scaled, while the offset is: (153, 347)
            // on a phone and (146, 394) on a tablet.
            EXPECT_EQ(layer->position(), Vec2(160, 300) + Vec2(-7, 47) * s);
        }
        EXPECT_TRUE(head->hatLayer()->anchorPoint() == Vec2(0.5f, 0.5f));
    } else if (name == "guy") {
        auto* hair = childShowing(director(), *head->faceHolder(), "guy_hairBack.png");
        ASSERT_TRUE(hair);
        EXPECT_EQ(hair->zOrder(), -10) << "behind every other face layer";
        EXPECT_EQ(hair->position(), Vec2(-1, 50) * s);
    } else if (name == "Sloth") {
        EXPECT_EQ(head->firstAccessoryLayer()->zOrder(), -10);
        EXPECT_TRUE(childShowing(director(), *head->faceHolder(), "sloth_headFront.png"));
    } else {
        // This branch takes whatever the others leave, and the cast is valid just for a HeadLynx.
        // A new row in the table needs a branch of its own before it.
        auto& lynx = static_cast<game::HeadLynx&>(*head);
        EXPECT_EQ(lynx.earL()->position(), Vec2(-40, 70) * s);
        EXPECT_EQ(lynx.earR()->position(), Vec2(30, 70) * s);
        // The anchors mirror each other, 0.24 and 0.76 adding up to 1, while the positions -40 and
        // 30 do not.
        EXPECT_TRUE(lynx.earL()->anchorPoint() == Vec2(0.24f, 0.55f));
        EXPECT_TRUE(lynx.earR()->anchorPoint() == Vec2(0.76f, 0.55f));
        EXPECT_TRUE(childShowing(director(), *head->faceHolder(), "lynx_headPattern.png"));
    }
}

// Pairs each row with both devices, so four rows give eight cases and a new row joins without a
// change here.
std::vector<KindCase> allCases() {
    std::vector<KindCase> cases;
    for (const auto& k : kKinds) {
        cases.push_back({&k, false});
        cases.push_back({&k, true});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Kinds, HeadKindsTest, ::testing::ValuesIn(allCases()),
                         [](const auto& info) {
                             // GoogleTest needs unique names without spaces or punctuation, so the
                             // kind and the device are joined, as in girlTablet. Names in the
                             // table must keep to that.
                             return std::string(info.param.kind->name) +
                                    (info.param.tablet ? "Tablet" : "Phone");
                         });

class HeadFactoryTest : public testsupport::HeadFixture {
protected:
    // Clears the fixed draw, which is set through a static call and would otherwise stay in place
    // for later tests.
    void TearDown() override {
        engine::Random::setSource({});
        HeadFixture::TearDown();
    }
    // Every draw gives `u`.
    void drawAlways(float u) {
        // Maps u onto the 32-bit range: 0.5 gives 2147483648. It must be at least 0 and below 1,
        // because 1 would give 4294967296, which a uint32_t cannot hold.
        engine::Random::setSource([u] { return std::uint32_t(double(u) * 4294967296.0); });
    }
};

TEST_F(HeadFactoryTest, NamesAreMatchedExactly) {
    // Case and spaces count: "Girl" and "sloth" differ from the kinds "girl" and "Sloth" by one
    // letter. The empty name gives null like an unknown one.
    for (const char* name : {"Girl", "sloth", "boy", "", "lynx "}) {
        EXPECT_FALSE(game::HeadFactory::getCharacterWithName(name)) << name;
    }
}

TEST_F(HeadFactoryTest, LynxEarsWagAfterTheGapAndStayStillUnderCoveringHats) {
    auto head = makeHead("Lynx", {160, 300});
    ASSERT_TRUE(head);
    auto& lynx = static_cast<game::HeadLynx&>(*head);
    drawAlways(0.9f);  // the left ear every time
    // 7.5 s stays under the 7.7 s gap. The second after it takes the total to 8.5 s, with the wag
    // started on the way and still running.
    host->stepSeconds(7.5);
    EXPECT_EQ(lynx.earL()->numberOfRunningActions(), 0u) << "not before 7.7 s";
    host->stepSeconds(1.0);
    EXPECT_GT(lynx.earL()->numberOfRunningActions(), 0u) << "on the first tick after the gap";
    const double stamp = lynx.timeOfLastEarAnimation();
    EXPECT_GT(stamp, 7.7);

    lynx.checkEarsWithAccessoryName("Beanie_Lynx.png");
    EXPECT_FALSE(lynx.animateEars());
    EXPECT_EQ(lynx.earL()->numberOfRunningActions(), 0u) << "the flick stops where it is";
    // Even a forced wag is refused while the ears are off, and the 10 s that follow are longer
    // than the gap, so a timed one is refused too. The unchanged stamp confirms both.
    lynx.wagEars(true);
    host->stepSeconds(10);
    EXPECT_EQ(lynx.earL()->numberOfRunningActions(), 0u);
    EXPECT_EQ(lynx.timeOfLastEarAnimation(), stamp);

    lynx.checkEarsWithAccessoryName("Cap_Lynx.png");
    EXPECT_TRUE(lynx.animateEars());
    // The last stamp is more than 10 s old by now, so no new gap has to pass first.
    host->stepSeconds(1.0);
    EXPECT_GT(lynx.earL()->numberOfRunningActions(), 0u) << "wags resume on the next tick";
}

TEST_F(HeadFactoryTest, AForcedWagIgnoresTheGapAndAnEarFlickComesBackToItsAngle) {
    auto head = makeHead("Lynx", {160, 300});
    ASSERT_TRUE(head);
    auto& lynx = static_cast<game::HeadLynx&>(*head);
    drawAlways(0.5f);  // neither ear: 0.5 is not above 0.6
    lynx.wagEars(true);
    EXPECT_EQ(lynx.earL()->numberOfRunningActions() + lynx.earR()->numberOfRunningActions(), 0u);
    drawAlways(0.9f);
    // The head is new and far from its 7.7 s, so an action running here comes from the force.
    lynx.wagEars(true);
    EXPECT_GT(lynx.earL()->numberOfRunningActions(), 0u);
    // Long enough for the flick to end, yet short of the gap, so no further wag is under way when
    // the angle is read.
    host->stepSeconds(3);
    EXPECT_FLOAT_EQ(lynx.earL()->rotation(), 0) << "back to the angle it started from";
}

}  // namespace
