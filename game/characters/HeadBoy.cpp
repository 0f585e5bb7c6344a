/*
 * Dresses the shared head skeleton as one kind of character: base set-up first, then art and
 * layout numbers for the face holder, and finally the animation names that the reaction getters
 * draw from.
 */
#include "game/characters/HeadBoy.h"

#include "game/characters/ParallaxingLayer.h"

namespace game {

void HeadBoy::initWithName(const std::string& name) {
    Head::initWithName(name);
    faceHolder_->setHomePos(scaled({0, 3}));
    addSprite("%@_head.png", {0, 26});
    addLayer(*faceHolder_, "%@_ears.png", {0, 24}, {0, -0.01f});

    SkeletonLayout l;
    l.leftEye = {0, 14};
    l.rightEye = {-2, 13};
    l.mouth = {-2, 14};
    l.nose = {-2, 14};
    l.noseFactor = {0.075f, 0.075f};
    l.browL = {-3, 14};
    l.browR = {-2, 14};
    l.browLFactor = l.browRFactor = {0.06f, 0.04f};
    l.eyePatch = {-2, -1};
    l.frontHairFrame = "%@_hairFront.png";
    l.frontHair = {0, 59};
    l.frontHairFactor = {0.035f, 0.065f};
    l.frontHairRotation = 0.95f;
    l.firstAccessory = {0, 2};
    l.firstAccessoryFactor = {0, -0.065f};
    l.firstAccessoryRotation = 1;
    l.glasses = {-2, -1};
    // Hat and hair accessory share one position, factor and rotation, so a change here moves both
    // holders.
    l.hat = l.hairAccessory = {-68, 8};
    l.hatFactor = l.hairAccessoryFactor = {0.025f, 0.075f};
    l.hatRotation = l.hairAccessoryRotation = 1;

    buildEyesAndMouth(l);
    buildNose(l);
    addSprite("%@_headShadow.png", {0, 26});
    buildBrowsAndEyePatch(l);
    buildHairAndHolders(l);
    // Added last, yet z -10 puts it behind the head sprite's default 0; its negative factors
    // oppose the front hair's positive ones.
    addLayer(*faceHolder_, "%@_hairBack.png", {-1, 50}, {-0.01f, -0.07f}, 0.95f, -10);

    animationCollection_.addObjects({"8", "9"});
    positiveRecations_ = ShuffleObj({"3", "4", "6", "7"});
}

}  // namespace game
