/*
 * Swings a node between two goals and then home by chaining actions on it. Each step takes its
 * goal from nextGoal and runs one move or turn, whose callback starts the next step or finishes.
 * Moves and turns share the toggler and the count, so one object serves one kind of shake at a
 * time. The callback holds the shake, so the caller may drop it after starting.
 */
#include "game/characters/ShakeAnim.h"

#include "engine/Director.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/Node.h"

namespace game {

std::shared_ptr<ShakeAnim> ShakeAnim::initWithTarget(const std::shared_ptr<engine::Node>& target) {
    auto shake = std::make_shared<ShakeAnim>();
    shake->point2_ = {0, -15 * engine::idiomUnit()};
    shake->target_ = target;
    if (target) {
        // This becomes the home the shake returns to, so create it while the target is at rest.
        shake->origPoint_ = target->position();
        shake->origRotation_ = target->rotation();
    }
    return shake;
}

// With times 2 the goals are point1, point2, point1, point2, point1, home: six steps of half a
// duration, three durations in all. The count rises only on second steps and reaches 3 on the way
// home.
bool ShakeAnim::nextGoal(bool& toHome) {
    toHome = false;
    const bool second = toggler_;
    if (second) {
        const int c = count_;
        count_ = c + 1;
        toHome = c >= times_;
    }
    toggler_ = !toggler_;
    return second;
}

void ShakeAnim::startShaking() {
    auto target = target_.lock();
    if (!target) return;
    bool toHome = false;
    const bool second = nextGoal(toHome);
    const engine::Vec2 goal = !second ? point1_ : (toHome ? origPoint_ : point2_);
    auto self = shared_from_this();
    target->runAction(
        engine::Sequence::create(engine::eased(engine::MoveTo::create(duration_ * 0.5f, goal)),
                                 engine::CallFunc::create([self] {
                                     // True only after the step home. When the count merely equals
                                     // times, point1 and home are still to come.
                                     if (self->times_ < self->count_) {
                                         self->doneShaking();
                                     } else {
                                         self->startShaking();
                                     }
                                 })));
}

void ShakeAnim::startRotShaking() {
    auto target = target_.lock();
    // With the target gone no further step is queued, so nothing here keeps the shake alive.
    if (!target) return;
    bool toHome = false;
    const bool second = nextGoal(toHome);
    const float goal = !second ? rot1_ : (toHome ? origRotation_ : rot2_);
    auto self = shared_from_this();
    target->runAction(engine::Sequence::create(engine::RotateTo::create(duration_ * 0.5f, goal),
                                               engine::CallFunc::create([self] {
                                                   if (self->times_ < self->count_) {
                                                       self->doneShaking();
                                                   } else {
                                                       self->startRotShaking();
                                                   }
                                               })));
}

void ShakeAnim::stopShaking() {
    // Sets the state nextGoal reads as the last step: the goal is home, and the count then passes
    // times, which ends the chain.
    toggler_ = true;
    count_ = times_;
    startShaking();
}

void ShakeAnim::doneShaking() {
    target_.reset();
}

}  // namespace game
