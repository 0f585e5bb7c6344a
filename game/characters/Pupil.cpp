/*
 * Shifts a pupil inside its eye toward a world point: at once, by a short glide, or every frame
 * while it follows a node. Following has priority, so timed looks and the glide home do nothing
 * while followObj_ is set. Glides and the following's time limit carry separate tags, so a plain
 * look can replace a glide without ending a timed following.
 */
#include "game/characters/Pupil.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/actions/Actions.h"
#include "game/characters/FaceArt.h"

namespace game {

namespace {
constexpr const char* kFollowKey = "followObject";
constexpr float kWindowMargin = 20;
}  // namespace

std::shared_ptr<Pupil> Pupil::pupilWithCharacterName(const std::string& frameName) {
    auto pupil = std::make_shared<Pupil>();
    FaceArt::show(*pupil, frameName);
    pupil->maxTravelDistance_ = 4 * engine::idiomUnit();
    return pupil;
}

engine::Vec2 Pupil::getEyePositionFromPosition(engine::Vec2 world) const {
    const double range = 200 * engine::idiomUnit();
    const engine::Vec2 w = worldPosition();
    const double dx = double(world.x) - w.x, dy = double(world.y) - w.y;
    const double angle = std::atan2(dy, dx);
    const double distance = std::sqrt(dx * dx + dy * dy);
    // The deflection grows with distance up to the range: with a travel of 4 and a range of 200, a
    // point 100 away gives 2, and one at 200 or beyond gives 4. At distance zero the result is the
    // home position.
    const double r = maxTravelDistance_ * std::min(range, distance) / range;
    return {float(homePos_.x + r * std::cos(angle)), float(homePos_.y + r * std::sin(angle))};
}

void Pupil::lookAtPointDirectly(engine::Vec2 world) {
    setPosition(getEyePositionFromPosition(world));
    // Stays set until lookStraightForward clears it, as a direct look has no end of its own.
    isBusy_ = true;
}

void Pupil::lookAtPointAnimated(engine::Vec2 world) {
    stopActionByTag(kLookTag);
    auto move = engine::MoveTo::create(0.1f, getEyePositionFromPosition(world));
    move->setTag(kLookTag);
    runAction(move);
}

void Pupil::lookAtPointAnimatedForDuration(engine::Vec2 world, double duration) {
    if (followObj_) return;
    stopActionByTag(kLookTag);
    isBusy_ = true;
    auto look =
        engine::Sequence::create(engine::MoveTo::create(0.3f, getEyePositionFromPosition(world)),
                                 engine::DelayTime::create(float(duration)),
                                 engine::CallFunc::create([this] { lookStraightForward(); }));
    look->setTag(kLookTag);
    runAction(look);
}

void Pupil::lookStraightForward() {
    if (followObj_) return;
    auto move = engine::MoveTo::create(0.1f, homePos_);
    move->setTag(kLookTag);
    runAction(move);
    // Cleared as the glide home begins, not when it ends 0.1 seconds later.
    isBusy_ = false;
}

void Pupil::startFollowObject(std::shared_ptr<engine::Node> node) {
    stopActionByTag(kLookTag);
    // Otherwise the time limit of an earlier following would cut this one short.
    stopActionByTag(kFollowTimerTag);
    stopFollowObject();
    // The glide home that stopping began would override the first frames of the following:
    // the engine steps actions after the per-frame functions.
    stopActionByTag(kLookTag);
    isBusy_ = true;
    followObj_ = std::move(node);
    schedule(kFollowKey, [this](float) { updateFollowObject(); });
}

void Pupil::startFollowObjectForDuration(std::shared_ptr<engine::Node> node, float duration) {
    // Comes before the timer is made, because starting removes any action with the timer's tag.
    startFollowObject(std::move(node));
    auto timer = engine::Sequence::create(engine::DelayTime::create(duration),
                                          engine::CallFunc::create([this] { stopFollowObject(); }));
    timer->setTag(kFollowTimerTag);
    runAction(timer);
}

void Pupil::stopFollowObject() {
    // Must come first: lookStraightForward returns early while a node is followed.
    followObj_.reset();
    unschedule(kFollowKey);
    lookStraightForward();
}

void Pupil::updateFollowObject() {
    if (!followObj_) return;
    // The pupil's own reference keeps a removed node alive, so a missing parent is the sign that
    // it has left the scene.
    if (!followObj_->parent()) {
        stopFollowObject();
        return;
    }
    const engine::Vec2 p = followObj_->worldPosition();
    auto* director = engine::Director::current();
    const engine::Size s = director ? director->winSize() : engine::Size{};
    // In a window 320 wide, x may run from -20 to 340. Past the margin the following ends for
    // good; a node that comes back is not picked up again.
    if (p.x >= -kWindowMargin && p.x <= s.width + kWindowMargin && p.y >= -kWindowMargin &&
        p.y <= s.height + kWindowMargin) {
        lookAtPointDirectly(p);
    } else {
        stopFollowObject();
    }
}

}  // namespace game
