/*
 * Tests how a head reads its face animation records and plays them over time. SetUp writes the
 * girl's records, makeHead builds a head that reads them, and the tests either inspect a parsed
 * record or play it and step the host to chosen moments. A two-part play runs its in frames,
 * holds, then runs its out frames; the record's flags and the finish notifications show which
 * stage was reached. Later tests cover blinking, breathing and the loading of sounds, and each
 * test runs once as a phone and once as a tablet.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "engine/base/Random.h"
#include "engine/nodes/Sprite.h"
#include "game/characters/CharacterAnimator.h"
#include "game/characters/FaceAnimationData.h"
#include "game/characters/Head.h"
#include "game/characters/ParallaxController.h"
#include "game/characters/ParallaxingLayer.h"
#include "game/characters/Pupil.h"
#include "game/characters/ShakeAnim.h"
#include "tests/game/characters/HeadFixture.h"
#include "tests/platform/Support.h"

namespace {

using engine::Vec2;

// Each record stands for one way of writing the data: 3 is a full two-part record, 4 has one part
// yet carries two-part keys, 5 gives its numbers as strings, 6 mixes wrong types with a partly
// filled sway, and 7 has a variance and a point without braces.
const char* kGirlRecords = R"(
<key>girl</key><dict><key>animations</key><dict>
  <key>3</key><dict>
    <key>isTwoPartAnimation</key><true/>
    <key>midDelay</key><real>1.0</real>
    <key>soundDelay</key><real>0.2</real>
    <key>facePosition</key><string>{2.7, -1.3}</string>
    <key>eyePosition</key><string>{10.9, -3.5}</string>
    <key>neckPosition</key><string>{0, -4}</string>
    <key>faceRotation</key><integer>5</integer>
    <key>headShake</key><dict>
      <key>point1</key><string>{0, -3}</string>
      <key>point2</key><string>{0, 3}</string>
      <key>times</key><integer>2</integer>
      <key>duration</key><real>0.8</real>
    </dict>
  </dict>
  <key>4</key><dict>
    <key>midDelay</key><real>3</real>
    <key>neckPosition</key><string>{0, -9}</string>
    <key>faceRotation</key><real>-4</real>
  </dict>
  <key>5</key><dict>
    <key>isTwoPartAnimation</key><true/>
    <key>midDelay</key><string>2</string>
    <key>faceRotation</key><string> 3.5 </string>
    <key>headShake</key><dict>
      <key>times</key><string>0</string>
      <key>duration</key><string>0.5</string>
    </dict>
    <key>headMovement</key><dict/>
  </dict>
  <key>6</key><dict>
    <key>isTwoPartAnimation</key><true/>
    <key>faceRotation</key><string>abc</string>
    <key>headShake</key><string>{0, 3}</string>
    <key>headMovement</key><dict><key>point1</key><string>{4, 0}</string></dict>
    <key>midDelay</key><real>0.1</real>
    <key>midDelayVariance</key><real>1</real>
  </dict>
  <key>7</key><dict>
    <key>isTwoPartAnimation</key><true/>
    <key>midDelay</key><real>1.0</real>
    <key>midDelayVariance</key><real>0.4</real>
    <key>facePosition</key><string>12, 4</string>
  </dict>
</dict></dict>
)";

class FaceAnimationTest : public testsupport::HeadFixture,
                          public ::testing::WithParamInterface<bool> {
protected:
    platform::DeviceProfile profile() const override {
        return *platform::DeviceProfile::named(GetParam() ? "tablet" : "phone", 1);
    }
    void SetUp() override {
        HeadFixture::SetUp();
        if (HasFatalFailure()) return;
        writeRecords(kGirlRecords);
    }
    void TearDown() override {
        // Without this the constant draws of drawAlways would carry over into whichever test runs
        // next in the process.
        engine::Random::setSource({});
        HeadFixture::TearDown();
    }
    void drawAlways(float u) {
        engine::Random::setSource([u] { return std::uint32_t(double(u) * 4294967296.0); });
    }
    bool shows(const engine::Sprite& sprite, const std::string& frame) {
        return sprite.isFrameDisplayed(
            director().spriteFrameCache().spriteFrameByName(frame).get());
    }
    std::size_t finished() const {
        return notifications.countOf(game::CharacterAnimator::kDidFinishNotification);
    }
    float scale() const { return GetParam() ? 2 : 1; }
};

TEST_P(FaceAnimationTest, RecordsTakeTheirValuesWithDefaultsAndTabletRules) {
    auto head = makeHead("girl", {160, 340}, false);
    ASSERT_TRUE(head);
    drawAlways(0);
    auto three = head->getFaceAnimationData("3");
    EXPECT_TRUE(three->isTwoPartAnimation);
    EXPECT_EQ(three->animationName, "3in");
    EXPECT_EQ(three->outAnimationName, "3out");
    EXPECT_EQ(three->name, "3");
    EXPECT_FLOAT_EQ(three->midDelay, 1.0f);
    EXPECT_FLOAT_EQ(three->soundDelay, 0.2f);
    EXPECT_FLOAT_EQ(three->faceRotation, 5);
    if (GetParam()) {
        // On the tablet a point is doubled and then cut toward zero: (2.7, -1.3) becomes (5.4,
        // -2.6) and then (5, -2). Eye offsets are cut on both devices before they are added to the
        // head's (160, 340), so 10.9 gives 170 on the phone and 21.8 gives 181 on the tablet.
        EXPECT_EQ(three->facePosition, Vec2(5, -2));
        EXPECT_EQ(three->eyePosition, Vec2(181, 333));
        EXPECT_EQ(three->neckPosition, Vec2(0, -8));
    } else {
        EXPECT_EQ(three->facePosition, Vec2(2.7f, -1.3f));
        EXPECT_EQ(three->eyePosition, Vec2(170, 337));
        EXPECT_EQ(three->neckPosition, Vec2(0, -4));
    }
    ASSERT_TRUE(three->shakeAnim);
    EXPECT_EQ(three->shakeAnim->target(), head->neckHolder());
    EXPECT_EQ(three->shakeAnim->point2(), Vec2(0, 3) * scale());
    EXPECT_EQ(three->shakeAnim->times(), 2);
    EXPECT_FLOAT_EQ(three->shakeAnim->duration(), 0.8f);
    EXPECT_FALSE(three->moveAnim);

    // One part: the two-part keys are not read.
    auto four = head->getFaceAnimationData("4");
    EXPECT_FALSE(four->isTwoPartAnimation);
    EXPECT_EQ(four->animationName, "4");
    EXPECT_EQ(four->outAnimationName, "");
    EXPECT_EQ(four->midDelay, 0);
    EXPECT_EQ(four->neckPosition, Vec2(0, 0));

    // Numbers may come as numeric strings; an empty shake dictionary gives no shake.
    auto five = head->getFaceAnimationData("5");
    EXPECT_FLOAT_EQ(five->midDelay, 2);
    EXPECT_FLOAT_EQ(five->faceRotation, 3.5f);
    ASSERT_TRUE(five->shakeAnim);
    // A written 0 is kept; the default of 2 applies when the key is absent, as in record 6 below.
    EXPECT_EQ(five->shakeAnim->times(), 0);
    EXPECT_FLOAT_EQ(five->shakeAnim->duration(), 0.5f);
    EXPECT_FALSE(five->moveAnim);

    // Wrong types count as absent; a shake that is no dictionary gives none. A sway's missing
    // keys take the file defaults.
    auto six = head->getFaceAnimationData("6");
    EXPECT_EQ(six->faceRotation, 0);
    EXPECT_FALSE(six->shakeAnim);
    ASSERT_TRUE(six->moveAnim);
    EXPECT_EQ(six->moveAnim->target(), head->parallaxController());
    EXPECT_EQ(six->moveAnim->times(), 2);
    EXPECT_FLOAT_EQ(six->moveAnim->duration(), 0.8f);
    // With the draw fixed at 0 the variance is taken off in full: 0.1 + 1 × (2 × 0 - 1) = -0.9.
    // The value is not clamped while it is read.
    EXPECT_FLOAT_EQ(six->midDelay, 0.1f - 1) << "a negative hold, which the engine runs as 0";

    // A point string without braces reads as (0, 0); a missing name gets every default.
    EXPECT_EQ(head->getFaceAnimationData("7")->facePosition, Vec2(0, 0));
    auto missing = head->getFaceAnimationData("42");
    EXPECT_FALSE(missing->isTwoPartAnimation);
    EXPECT_EQ(missing->animationName, "42");
    EXPECT_FALSE(missing->shakeAnim);
    EXPECT_EQ(missing->eyePosition, Vec2(160, 340));
}

// Finite but absurd numbers are damage: each is said in a line and read as if absent.
TEST_P(FaceAnimationTest, AbsurdNumbersAreSaidAndReadAsAbsent) {
    writeRecords(R"(<key>girl</key><dict><key>animations</key><dict><key>3</key><dict>
        <key>isTwoPartAnimation</key><true/>
        <key>midDelay</key><real>1e300</real>
        <key>facePosition</key><string>{1e300, 6}</string>
        <key>faceRotation</key><string>-2e9</string>
      </dict></dict></dict>)");
    auto head = makeHead("girl", {160, 340}, false);
    ASSERT_TRUE(head);
    // Capturing starts after the head is built, so the count below covers just the reading of this
    // one record.
    platform::testsupport::CapturedLog log;
    auto three = head->getFaceAnimationData("3");
    EXPECT_FLOAT_EQ(three->midDelay, 0.5f) << "the default";
    // One damaged coordinate voids the whole point: the 6 beside it is dropped too, and the result
    // is not (0, 6).
    EXPECT_EQ(three->facePosition, Vec2(0, 0));
    EXPECT_EQ(three->faceRotation, 0);
    ASSERT_EQ(log.lines.size(), 3u);
    for (const auto& line : log.lines) {
        EXPECT_NE(line.find("out of range"), std::string::npos) << line;
    }
}

TEST_P(FaceAnimationTest, HoldsVaryWithinTheirVariance) {
    auto head = makeHead("girl", {160, 340}, false);
    ASSERT_TRUE(head);
    // The hold is midDelay + variance × (2u - 1), so a draw of 0.5 gives the plain delay. For
    // record 7 and u = 0.999 that is 1 + 0.4 × 0.998 = 1.3992.
    for (const auto& [u, hold] : {std::pair{0.0f, 0.6f}, {0.5f, 1.0f}, {0.999f, 1.3992f}}) {
        drawAlways(u);
        EXPECT_NEAR(head->getFaceAnimationData("7")->midDelay, hold, 1e-4) << u;
    }
}

TEST_P(FaceAnimationTest, ATwoPartRecordPlaysInHoldsAndPlaysOut) {
    // The steps below follow from these counts at 15 frames a second: the in part ends at 0.4 s,
    // its hold of 1 s at 1.4 s, and the three out frames take 0.2 s more.
    addFrames("girl_mouth_3in_", 6);
    addFrames("girl_mouth_3out_", 3);
    addFrames("girl_eyebrowL_3in_", 2);
    auto head = makeHead("girl", {160, 340});
    ASSERT_TRUE(head);
    // Noted before the play, because the neck's shake has to bring it back to this very place.
    const Vec2 neckHome = head->neckHolder()->position();
    head->playAnimationWithName("3");
    auto record = head->currentAnimationData();
    EXPECT_TRUE(head->characterAnimator()->isAnimating());

    host->stepSeconds(0.15);
    EXPECT_TRUE(sound.effectsPlayed("girl_3.caf").empty()) << "the voice waits its delay";
    host->stepSeconds(0.1);
    EXPECT_EQ(sound.effectsPlayed("girl_3.caf").size(), 1u);

    host->stepSeconds(0.2);  // 0.45 s: the in frames (6 at 1/15 s) are over
    EXPECT_TRUE(record->hasPlayedFirstAnimation);
    EXPECT_FALSE(record->hasStartedSecondAimation);
    EXPECT_TRUE(shows(*head->mouth(), "girl_mouth_3in_6.png"));
    EXPECT_TRUE(shows(*head->eyeBrowL(), "girl_eyebrowL_3in_2.png"));
    // The mouth and the brow both played, but a part posts one notification, not one for each
    // sprite. The brow's two frames were over long before.
    EXPECT_EQ(finished(), 1u);
    EXPECT_TRUE(head->characterAnimator()->isAnimating()) << "no blinks during the hold";
    EXPECT_FLOAT_EQ(head->faceHolder()->rotation(), 5);

    host->stepSeconds(0.9);  // 1.35 s: still holding
    EXPECT_FALSE(record->hasStartedSecondAimation);
    host->stepSeconds(0.1);
    EXPECT_TRUE(record->hasStartedSecondAimation);
    host->stepSeconds(0.5);
    EXPECT_TRUE(record->donePlayongAnimations);
    EXPECT_TRUE(shows(*head->mouth(), "girl_mouth_3out_3.png"));
    EXPECT_EQ(finished(), 2u);
    EXPECT_FALSE(head->characterAnimator()->isAnimating());
    EXPECT_NEAR(head->faceHolder()->rotation(), 0, 1e-4);
    EXPECT_EQ(head->parallaxController()->position(), Vec2(0, 0));

    // The neck shake: point2 reached twice, then home, in (2 + 1) × 0.8 s from the start
    // (each step waits a frame for the next).
    ASSERT_TRUE(record->shakeAnim);
    // The steps so far add up to 1.95 s, so this one stops at 2.3 s, just short of the shake's 3 ×
    // 0.8 = 2.4 s. Its target is let go when it ends.
    host->stepSeconds(2.3 - 1.95);
    EXPECT_TRUE(record->shakeAnim->target()) << "still shaking at 2.3 s";
    host->stepSeconds(0.25);
    EXPECT_FALSE(record->shakeAnim->target()) << "done by 2.55 s";
    EXPECT_EQ(head->neckHolder()->position(), neckHome);
}

TEST_P(FaceAnimationTest, AOnePartRecordPlaysThroughAndComesBackWithoutFrames) {
    addFrames("girl_mouth_4_", 3);
    auto head = makeHead("girl", {160, 340});
    ASSERT_TRUE(head);
    head->setPlaySounds(false);
    head->playAnimationWithName("4");
    auto record = head->currentAnimationData();
    host->stepSeconds(0.15);
    EXPECT_LT(head->faceHolder()->rotation(), -0.5f) << "turning toward -4";
    // 0.8 s in all. The three frames end at 0.2 s and a one-part record has no hold, so the way
    // back starts at once. It turns the face home, but with no out frames the notification count
    // stays at 1.
    host->stepSeconds(0.65);
    EXPECT_TRUE(record->hasPlayedFirstAnimation);
    EXPECT_TRUE(record->hasStartedSecondAimation);
    EXPECT_FALSE(record->donePlayongAnimations) << "a second part without frames never ends";
    EXPECT_EQ(finished(), 1u);
    EXPECT_NEAR(head->faceHolder()->rotation(), 0, 1e-4);
    EXPECT_FALSE(head->characterAnimator()->isAnimating());
    EXPECT_TRUE(sound.played.empty()) << "sounds are off";
}

TEST_P(FaceAnimationTest, PartTimesFollowTheFramesThatCarryTheEnd) {
    addFrames("girl_mouth_5in_", 15);  // 1 s of frames: the face turns in 0.75 s
    addFrames("girl_mouth_6in_", 3);   // 0.2 s: the floor of 0.4 s holds
    auto head = makeHead("girl", {160, 340});
    ASSERT_TRUE(head);
    head->playAnimationWithName("5");
    host->stepSeconds(0.5);
    // The turn takes three quarters of the time the frames take, 0.75 s here. At 0.5 s the face is
    // still short of its angle, and at 0.8 s it has reached it while the mouth has 0.2 s of frames
    // left.
    EXPECT_LT(head->faceHolder()->rotation(), 3.5f * 0.95f);
    host->stepSeconds(0.3);
    EXPECT_FLOAT_EQ(head->faceHolder()->rotation(), 3.5f);

    // The hold becomes 0.1 + 0.998 = 1.098 s, well past the 0.45 s looked at here. Three quarters
    // of 0.2 s would be 0.15 s, so the floor of 0.4 s sets the turn from 3.5 to 0.
    drawAlways(0.999f);  // a long hold: the second part does not turn the face meanwhile
    head->playAnimationWithName("6");
    host->stepSeconds(0.45);
    EXPECT_NEAR(head->faceHolder()->rotation(), 0, 1e-4) << "turned to 0 within 0.4 s";
}

TEST_P(FaceAnimationTest, AReplacedPlayDoesNotActOnItsReplacement) {
    addFrames("girl_mouth_3in_", 6);
    addFrames("girl_eyebrowL_5in_", 12);
    auto head = makeHead("girl", {160, 340});
    ASSERT_TRUE(head);
    head->playAnimationWithName("3");
    host->stepSeconds(0.1);
    // "5" animates the brow first: the mouth keeps playing "3in" and ends first.
    head->playAnimationWithName("5");
    auto five = head->currentAnimationData();
    host->stepSeconds(0.4);
    EXPECT_FALSE(five->hasPlayedFirstAnimation) << "the end of 3's frames is not 5's";
    host->stepSeconds(0.5);
    EXPECT_TRUE(five->hasPlayedFirstAnimation);

    // Now a held record is replaced by another held one: the old hold leaves the new alone.
    head->playAnimationWithName("3");
    auto three = head->currentAnimationData();
    host->stepSeconds(0.5);  // in its hold of 1 s
    ASSERT_TRUE(three->hasPlayedFirstAnimation);
    // The hold of "3" still has about 0.9 s to run at this point. When its time comes it must find
    // that it is no longer the current play and start a second part for neither record.
    head->playAnimationWithName("5");
    five = head->currentAnimationData();
    host->stepSeconds(0.9);  // 3's hold ran out meanwhile; 5 holds for 2 s
    EXPECT_TRUE(five->hasPlayedFirstAnimation);
    EXPECT_FALSE(five->hasStartedSecondAimation);
    EXPECT_FALSE(three->hasStartedSecondAimation);
}

TEST_P(FaceAnimationTest, FollowingDuringAHoldEndsItAtOnce) {
    addFrames("girl_mouth_3in_", 6);
    auto head = makeHead("girl", {160, 340});
    ASSERT_TRUE(head);
    head->playAnimationWithName("3");
    auto record = head->currentAnimationData();
    auto item = engine::Node::create();
    item->setPosition({100, 100});
    scene->addChild(item);
    // The same call is made twice in different stages. Here the in frames are running and it must
    // not start the second part; later, in the hold that would last until 1.4 s, it starts that
    // part within the call, with no step between.
    head->startFollowObject(item);
    EXPECT_FALSE(record->hasStartedSecondAimation) << "during the frames the hold follows";
    host->stepSeconds(0.5);
    ASSERT_TRUE(record->hasPlayedFirstAnimation);
    EXPECT_FALSE(record->hasStartedSecondAimation);
    head->startFollowObject(item);
    EXPECT_TRUE(record->hasStartedSecondAimation);
}

TEST_P(FaceAnimationTest, BlinksCloseAndReopenButNotDuringAnimations) {
    addFrames("girl_eyeL_blink_", 3);
    addFrames("girl_eyeR_blink_", 4);
    drawAlways(0);  // a blink every 1.1 s
    auto head = makeHead("girl", {160, 340});
    ASSERT_TRUE(head);
    host->stepSeconds(0.1);
    EXPECT_TRUE(shows(*head->eyeLidL(), "girl_eyeL_blink_2.png"));
    EXPECT_TRUE(shows(*head->eyeLidR(), "girl_eyeR_blink_2.png"));
    host->stepSeconds(0.2);
    EXPECT_TRUE(shows(*head->eyeLidL(), "girl_eyeL_blink_3.png"));
    EXPECT_TRUE(shows(*head->eyeLidR(), "girl_eyeR_blink_3.png")) << "the left count serves both";

    // Put back to the first frame so that a blink leaves a trace: a played one ends on frame 3, a
    // skipped one leaves frame 1. The animating flag set next covers the blink due at 1.1 s, as
    // the test reaches 1.2 s before clearing it.
    head->eyeLidL()->setDisplayFrame(
        director().spriteFrameCache().spriteFrameByName("girl_eyeL_blink_1.png"));
    head->characterAnimator()->setIsAnimating(true);
    host->stepSeconds(0.9);  // the blink at 1.1 s is skipped
    EXPECT_TRUE(shows(*head->eyeLidL(), "girl_eyeL_blink_1.png"));
    head->characterAnimator()->setIsAnimating(false);
    host->stepSeconds(1.3);  // the next one at 2.2 s plays
    EXPECT_TRUE(shows(*head->eyeLidL(), "girl_eyeL_blink_3.png"));
}

TEST_P(FaceAnimationTest, TheHeadBreathesForever) {
    auto head = makeHead("girl", {160, 340});
    ASSERT_TRUE(head);
    const float rise = 2 * scale();
    // The head rises 2 points, or 4 on the tablet, and sinks back to where it began. It is caught
    // up at 1.93 s, down at 3.93 s and up again at 5.53 s, which shows that the movement repeats.
    host->stepSeconds(0.28 + 1.6 + 0.05);
    EXPECT_NEAR(head->position().y, 340 + rise, 0.05);
    host->stepSeconds(2.0);
    EXPECT_NEAR(head->position().y, 340, 0.05);
    host->stepSeconds(1.6);
    EXPECT_NEAR(head->position().y, 340 + rise, 0.05);
}

TEST_P(FaceAnimationTest, ReactionSoundsArePreloadedForTheHeadsLife) {
    {
        auto head = makeHead("guy", {160, 340});
        ASSERT_TRUE(head);
        EXPECT_EQ(sound.preloadCount("guy_8.caf"), 1);
        EXPECT_EQ(sound.preloadCount("guy_11.caf"), 0) << "not in a reaction pool";
        // The scene and the local pointer both own the head. This drops the first and the end of
        // the block the second, so the head is destroyed before the checks on what it released.
        head->removeFromParent();
    }
    EXPECT_EQ(sound.preloadCount("guy_8.caf"), 0);
    EXPECT_EQ(notifications.observerCount(), 0u);
}

TEST_P(FaceAnimationTest, ASoundPlayedOutsideTheReactionPoolsGoesWithTheHead) {
    {
        auto head = makeHead("guy", {160, 340});
        ASSERT_TRUE(head);
        head->playAnimationWithName("11");
        host->stepSeconds(1);
        ASSERT_EQ(sound.effectsPlayed("guy_11.caf").size(), 1u);
        head->removeFromParent();
    }
    // This sound is outside the preloaded pools, so playing it is what loaded it, and the head has
    // to remember it for unloading when it is destroyed.
    EXPECT_NE(std::find(sound.unloads.begin(), sound.unloads.end(), "guy_11.caf"),
              sound.unloads.end())
        << "played, so loaded, with nobody else to unload it";
}

INSTANTIATE_TEST_SUITE_P(Idioms, FaceAnimationTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Tablet" : "Phone"; });

}  // namespace
