/*
 * Computes a layer's lean and counter-turn from its stored home and factors, not from its present
 * place, so repeated calls do not add up.
 */
#include "game/characters/ParallaxingLayer.h"

#include "game/characters/FaceArt.h"

namespace game {

std::shared_ptr<ParallaxingLayer> ParallaxingLayer::create() {
    return std::make_shared<ParallaxingLayer>();
}

std::shared_ptr<ParallaxingLayer> ParallaxingLayer::createWithSpriteFrameName(
    const std::string& name) {
    auto layer = create();
    FaceArt::show(*layer, name);
    return layer;
}

void ParallaxingLayer::setHomePos(engine::Vec2 home) {
    homePos_ = home;
    setPosition(home);
}

void ParallaxingLayer::moveToPoint(engine::Vec2 point) {
    const double hx = homePos_.x, hy = homePos_.y;
    // Home (100, 100), factors 0.05 and point (0, 0) give (96.5, 99).
    const double x = hx + (double(point.x) - hx) * double(movementFactor_.x) * 0.7;
    const double y = hy + (double(point.y) - hy) * double(movementFactor_.y) * 0.2;
    setPosition({float(x), float(y)});
}

void ParallaxingLayer::rotateToRotation(float faceTilt) {
    if (rotationFactor_ == 0) return;
    // Factor 0.3 and tilt 10 turn the layer by -7, leaving 3; factor 1.3 turns it by +3.
    setRotation(-((1 - rotationFactor_) * faceTilt));
}

}  // namespace game
