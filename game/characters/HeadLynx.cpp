/*
 * Lays out the lynx's face and shakes its ears at random. A check run every second and the first
 * part of an animation both go through wagEars, which keeps one timestamp, so a forced flick also
 * delays the next idle one. Each flick is handed to a ShakeAnim that then runs by itself on the
 * ear. Hats switch flicks off and on through animateEars_.
 */
#include "game/characters/HeadLynx.h"

#include "engine/base/Random.h"
#include "game/characters/FaceAnimationData.h"
#include "game/characters/ParallaxingLayer.h"
#include "game/characters/ShakeAnim.h"
#include "game/characters/WallClock.h"

namespace game {

void HeadLynx::initWithName(const std::string& name) {
    Head::initWithName(name);
    faceHolder_->setHomePos(scaled({0, -6}));
    addSprite("lynx_head.png", {0, 30});
    addLayer(*faceHolder_, "lynx_headPattern.png", {0, 26}, {0.055f, 0.055f});
    addLayer(*faceHolder_, "lynx_headNosepatch.png", {0, 30}, {0.06f, 0.075f}, 0.7f);
    earL_ = addLayer(*faceHolder_, "%@_earL_1_1.png", {-40, 70}, {0.03f, 0.07f});
    earL_->setAnchorPoint({0.24f, 0.55f});
    earR_ = addLayer(*faceHolder_, "%@_earR_1_1.png", {30, 70}, {0.03f, 0.07f});
    earR_->setAnchorPoint({0.76f, 0.55f});

    SkeletonLayout l;
    l.leftEye = l.rightEye = {-5, 63};
    l.mouthFrame = "%@_mouth_blink_1.png";
    l.mouth = {-5, 65};
    l.noseFrame = "%@_nose_blink_1.png";
    l.nose = {-5, 65};
    l.noseFactor = {0.075f, 0.075f};
    l.noseIsAnimated = true;
    l.browLFrame = "%@_eyebrowL_blink_1.png";
    l.browRFrame = "%@_eyebrowR_blink_1.png";
    l.browL = {-1, 65};
    l.browR = {-5, 65};
    l.browLFactor = l.browRFactor = {0.06f, 0.06f};
    l.eyePatch = l.glasses = {-6, 21};
    l.frontHair = l.hairAccessory = {-85, -40};
    l.frontHairRotation = l.hairAccessoryRotation = 1;
    l.firstAccessory = {86, 38};
    l.firstAccessoryFactor = {0.03f, 0.07f};
    l.secondAccessory = {0, 15};
    l.hat = {-86, -38};
    l.hatRotation = 1;

    buildEyesAndMouth(l);
    buildNose(l);
    buildBrowsAndEyePatch(l);
    buildHairAndHolders(l);

    animationCollection_.addObjects({"100", "101"});
    positiveRecations_ = ShuffleObj({"3", "6", "11", "15", "100"});

    // Counting from now keeps the ears still for the first 7.7 seconds unless a flick is forced.
    timeOfLastEarAnimation_ = WallClock::now();
    minTimeBetweenEarAnimations_ = 7.7;
    animateEars_ = true;
    schedule(
        "wagEars", [this](float) { wagEars(false); }, 1.0f);
}

void HeadLynx::playAnimation(const std::shared_ptr<FaceAnimationData>& record) {
    // About three chances in ten. A null record goes on to the base class without a flick.
    if (record && !record->hasPlayedFirstAnimation && engine::Random::uniform() > 0.7f) {
        wagEars(true);
    }
    Head::playAnimation(record);
}

void HeadLynx::wagEars(bool forced) {
    if (!animateEars_) return;
    const double now = WallClock::now();
    if (!forced && !(now - timeOfLastEarAnimation_ > minTimeBetweenEarAnimations_)) return;
    // Stored before the ear is drawn, so a draw that picks no ear still uses up the gap.
    timeOfLastEarAnimation_ = now;
    std::shared_ptr<ParallaxingLayer> ear;
    bool left = false;
    // The second draw happens only if the first fails: left about 40%, right 0.6 * 0.4 = 24%, no
    // ear 36%. This holds for forced flicks too.
    if (engine::Random::uniform() > 0.6f) {
        ear = earL_;
        left = true;
    } else if (engine::Random::uniform() > 0.6f) {
        ear = earR_;
    }
    if (!ear) return;
    // Ends a flick still running, so that two shakes do not drive the same rotation.
    ear->stopAllActions();
    auto shake = ShakeAnim::initWithTarget(ear);
    const float u = engine::Random::uniform(), u2 = engine::Random::uniform();
    // With draws from 0 to 1, the left ear swings between a first angle of -7 to 3 and a second of
    // -1 to 2; the right between 2 to 7 and -2 to 4.
    if (left) {
        shake->setRot1(5 * (2 * u - 1) - 2);
        shake->setRot2(3 * u2 - 1);
    } else {
        shake->setRot1(5 * u + 2);
        shake->setRot2(3 * (2 * u2 - 1) + 1);
    }
    // Truncation gives 0 to 5. Zero still makes one swing to the first angle and back.
    shake->setTimes(int(6 * engine::Random::uniform()));
    shake->setDuration(0.2f * engine::Random::uniform() + 0.1f);
    shake->startRotShaking();
}

void HeadLynx::hideEars() {
    // Blocks forced flicks as well. Stopping the actions below also drops the pending step of a
    // running shake, which ends it.
    animateEars_ = false;
    for (const auto& ear : {earL_, earR_}) {
        if (ear) ear->stopAllActions();
    }
}

void HeadLynx::showEars() {
    animateEars_ = true;
}

void HeadLynx::checkEarsWithAccessoryName(const std::string& itemName) {
    // The whole name must match; an empty name also lets the ears flick again.
    if (itemName == "Chullo_Lynx.png" || itemName == "Beanie_Lynx.png" ||
        itemName == "FloppyHat_Lynx.png") {
        hideEars();
    } else {
        showEars();
    }
}

}  // namespace game
