/*
 * Lays out the girl's face at initialisation and hangs two back-hair layers on the figure once the
 * head has a parent. That hair is a sibling of the head, not its child, so it inherits none of the
 * head's movement. Each update therefore copies the head's displacement and the neck's position
 * onto two nested holders.
 */
#include "game/characters/HeadGirl.h"

#include "engine/gl/GL.h"

#include "engine/nodes/Sprite.h"
#include "game/characters/ParallaxController.h"
#include "game/characters/ParallaxingLayer.h"
#include "platform/log/Log.h"

namespace game {

void HeadGirl::initWithName(const std::string& name) {
    Head::initWithName(name);
    faceHolder_->setHomePos(scaled({0, 6}));
    addSprite("%@_head.png", {0, 32});
    addLayer(*faceHolder_, "%@_ears.png", {0, 20}, {0, -0.01f}, 0, -20);

    SkeletonLayout l;
    l.leftEye = l.rightEye = {2, 13};
    l.reflection = {4, 0};
    l.mouth = {0, 16};
    l.nose = {0, 16};
    l.noseFactor = {0.075f, 0.075f};
    l.browL = {0, 16};
    l.browR = {0, 13};
    l.browLFactor = l.browRFactor = {0.06f, 0.04f};
    l.eyePatch = {0, -2};
    l.frontHairFrame = "%@_hairFront1.png";
    l.frontHair = {-3, 37};
    l.frontHairFactor = {0.035f, 0.065f};
    l.frontHairRotation = 0.55f;
    l.firstAccessory = {80, 34};
    l.firstAccessoryFactor = {0, 0.07f};
    l.glasses = {0, -2};
    l.hat = l.hairAccessory = {-82, -37};
    l.hatFactor = l.hairAccessoryFactor = {0.025f, 0.075f};
    l.hatRotation = l.hairAccessoryRotation = 1;
    l.hatCentred = true;

    buildEyesAndMouth(l);
    buildNose(l);
    auto cheeks = addLayer(*faceHolder_, "%@_headCheecks.png", {0, 25}, {0.078f, 0.045f});
    // Multiplies the cheeks into what lies beneath: the result is src * dst + dst * (1 -
    // srcAlpha), so a pixel with zero colour and alpha changes nothing.
    cheeks->setBlendFunc({GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA});
    addSprite("%@_headShadow.png", {0, 28});
    buildBrowsAndEyePatch(l);
    addLayer(*faceHolder_, "%@_hairFront2.png", {-3, 37}, {0.025f, 0.03f}, 0.3f);
    buildHairAndHolders(l);

    positiveRecations_ = ShuffleObj({"3", "4", "15", "7"});
}

void HeadGirl::postInit() {
    Head::postInit();
    addBackHair();
}

void HeadGirl::addBackHair() {
    engine::Node* figure = parent();
    if (!figure) {
        platform::logWarning("Game", "The girl's head has no figure to hang her back hair on");
        return;
    }
    backHairHolder_ = engine::Node::create();
    figure->addChild(backHairHolder_, -2);
    backNeckHolder_ = engine::Node::create();
    backHairHolder_->addChild(backNeckHolder_);
    // Taken once, in the figure's space. A head 5 units off its home here would count twice: once
    // in this value and again in updateBackHairPosition.
    const engine::Vec2 home = position() + scaled({-7, 47});
    addLayer(*backNeckHolder_, "%@_hairBack1.png", {}, {-0.013f, -0.035f}, 1.3f, -1)
        ->setHomePos(home);
    addLayer(*backNeckHolder_, "%@_hairBack2.png", {}, {-0.025f, -0.04f}, 1.7f, -2)
        ->setHomePos(home);
}

void HeadGirl::update() {
    Head::update();
    updateBackHairPosition();
}

void HeadGirl::updateBackHairPosition() {
    // Stays null when postInit found no figure; the head then updates without back hair.
    if (!backHairHolder_) return;
    // Only the displacement is copied, because the layers' homes already include the head's place:
    // a head moved from (100, 200) to (100, 203) shifts the hair by (0, 3).
    backHairHolder_->setPosition(position() - homePosition());
    backNeckHolder_->setPosition(neckHolder()->position());
}

}  // namespace game
