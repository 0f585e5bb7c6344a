/*
 * Drives a set of face layers from one point, the controller's own position. A lean is a move
 * action on the controller, while a per-frame function passes the position it has reached to the
 * layers. Both timed leans begin with stopAnimation, so a new one replaces the old from wherever
 * it stood. Tilt takes a separate path, straight to the layers that have a rotation factor.
 */
#include "game/characters/ParallaxController.h"

#include "engine/actions/Actions.h"
#include "game/characters/ParallaxingLayer.h"

namespace game {

namespace {
constexpr const char* kUpdateKey = "parallax";
}

std::shared_ptr<ParallaxController> ParallaxController::create() {
    return std::make_shared<ParallaxController>();
}

ParallaxController::~ParallaxController() {
    // The scheduled function and the closing callback capture this, so they must not outlive the
    // controller.
    stopAnimation();
}

void ParallaxController::addLayer(std::shared_ptr<ParallaxingLayer> layer) {
    if (!layer) return;
    // Must come before the next line, which moves the pointer away.
    if (layer->rotationFactor() != 0) rotationLayers_.push_back(layer);
    layers_.push_back(std::move(layer));
}

void ParallaxController::updateParallax(engine::Vec2 point) {
    // Stored as well as applied, so that a later lean starts from this point.
    setPosition(point);
    for (const auto& layer : layers_) layer->moveToPoint(point);
}

void ParallaxController::updateRotation(float faceTilt) {
    for (const auto& layer : rotationLayers_) layer->rotateToRotation(faceTilt);
}

void ParallaxController::animateToPoint(engine::Vec2 point, float seconds) {
    stopAnimation();
    auto move = engine::Sequence::create(engine::eased(engine::MoveTo::create(seconds, point)),
                                         engine::CallFunc::create([this] { finishAnimating(); }));
    // The tag covers the whole sequence: stopping it also drops the closing callback, so an
    // interrupted lean never reports its end.
    move->setTag(kMoveTag);
    runAction(move);
    scheduleUpdate();
}

void ParallaxController::animateToPointForDuration(engine::Vec2 point, float duration) {
    stopAnimation();
    // A duration of 2 takes 0.5 + 2 + 0.5 = 3 seconds in all. The way back overshoots the rest
    // point slightly before settling.
    auto move = engine::Sequence::create(
        engine::eased(engine::MoveTo::create(standardTime_, point)),
        engine::DelayTime::create(duration),
        engine::EaseBackOut::create(engine::MoveTo::create(standardTime_, {0, 0})),
        engine::CallFunc::create([this] { finishAnimating(); }));
    move->setTag(kMoveTag);
    runAction(move);
    scheduleUpdate();
}

void ParallaxController::scheduleUpdate() {
    updating_ = true;
    schedule(kUpdateKey, [this](float) { animUpdate(); });
}

void ParallaxController::animUpdate() {
    updateParallax(position());
}

void ParallaxController::finishAnimating() {
    // Actions run after the schedules in a frame: the layers still need the final point.
    animUpdate();
    doneAnimating();
}

void ParallaxController::doneAnimating() {
    updating_ = false;
    unschedule(kUpdateKey);
}

void ParallaxController::stopAnimation() {
    stopActionByTag(kMoveTag);
    doneAnimating();
}

}  // namespace game
