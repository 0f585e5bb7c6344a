/*
 * Lays out the sloth's face from its own sprites and a SkeletonLayout that the Head builders turn
 * into parts.
 */
#include "game/characters/HeadSloth.h"

#include "game/characters/ParallaxingLayer.h"

namespace game {

void HeadSloth::initWithName(const std::string& name) {
    Head::initWithName(name);
    faceHolder_->setHomePos(scaled({0, 7}));
    addSprite("sloth_head.png", {0, 28});
    addLayer(*faceHolder_, "sloth_headFront.png", {0, 36}, {0.046f, 0.03f});

    SkeletonLayout l;
    l.leftEye = {-2, 16};
    l.rightEye = {-1, 16};
    l.mouth = {-1, 16};
    l.nose = {-1, 16};
    l.noseFactor = {0.075f, 0.09f};
    l.browL = l.browR = {-1, 15};
    l.browLFactor = l.browRFactor = {0.06f, 0.04f};
    l.frontHair = {0, 55};
    l.frontHairFactor = {0.035f, 0.065f};
    l.frontHairRotation = 0.9f;
    l.firstAccessory = {0, -47};
    l.firstAccessoryZ = -10;
    l.hat = l.hairAccessory = {0, 55};
    l.hatFactor = {0.025f, 0.075f};
    l.hairAccessoryFactor = {0.025f, 0.065f};
    l.hatRotation = l.hairAccessoryRotation = 0.9f;

    // The layout must be complete before the first builder runs: a value set later would miss the
    // parts already built.
    buildEyesAndMouth(l);
    buildNose(l);
    buildBrowsAndEyePatch(l);
    buildHairAndHolders(l);

    // Extends the existing pool and restarts its pass, whereas the reactions on the next line
    // replace theirs outright.
    animationCollection_.addObjects({"12", "100"});
    positiveRecations_ = ShuffleObj({"3", "4", "5", "15"});
}

}  // namespace game
