/*
 * Rocks the arm nodes at random by running tagged rotation actions on them. animate and
 * animateMore both go through start, which returns while a swing is under way and otherwise lets
 * chance decide for each arm. swing builds the action, whose last step clears isAnimating_.
 */
#include "game/characters/CharacterArms.h"

#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/nodes/Node.h"

namespace game {

std::shared_ptr<CharacterArms> CharacterArms::initWithLeftArm(
    std::shared_ptr<engine::Node> leftArm, std::shared_ptr<engine::Node> rightArm,
    std::shared_ptr<engine::Node> bagHolder) {
    auto arms = std::make_shared<CharacterArms>();
    arms->leftArm_ = std::move(leftArm);
    arms->rightArm_ = std::move(rightArm);
    arms->bagHolder_ = std::move(bagHolder);
    return arms;
}

// Rocks to angle and then to -angle, as often as times says, and settles at 0. With 0.7 s and 2
// rounds that takes 4 × 0.7 + 1.5 × 0.7 = 3.85 s.
std::shared_ptr<engine::Action> CharacterArms::swing(float angle, float duration, unsigned times) {
    std::weak_ptr<CharacterArms> self = weak_from_this();
    auto rock = engine::Sequence::create(engine::eased(engine::RotateTo::create(duration, angle)),
                                         engine::eased(engine::RotateTo::create(duration, -angle)));
    auto action =
        engine::Sequence::create(engine::Repeat::create(rock, times),
                                 engine::eased(engine::RotateTo::create(1.5f * duration, 0)),
                                 engine::CallFunc::create([self] {
                                     if (auto arms = self.lock()) arms->isAnimating_ = false;
                                 }));
    action->setTag(kSwingTag);
    return action;
}

std::shared_ptr<engine::Action> CharacterArms::getSwingAnim() {
    const float r1 = engine::Random::uniform(), r2 = engine::Random::uniform(),
                r3 = engine::Random::uniform();
    // Draws from 0 to 1 give an angle between -0.3 and -2.3 degrees and 0.4 to 1 s for each half
    // of a rock; three draws of 0.5 give -1.3 degrees, 0.7 s and 2 rounds.
    return swing(-2 * r1 - 0.3f, 0.6f * r2 + 0.4f, unsigned(2 * r3 + 1));
}

std::shared_ptr<engine::Action> CharacterArms::getSwingAnimMore() {
    const float r1 = engine::Random::uniform(), r2 = engine::Random::uniform(),
                r3 = engine::Random::uniform();
    // Here the angle lies between -3 and -10 degrees; a third draw of 0.5 gives 2.5, cut to 2
    // rounds.
    return swing(-7 * r1 - 3, 0.3f * r2 + 0.5f, unsigned(3 * r3 + 1));
}

bool CharacterArms::anySwingRunning() const {
    // Asks the nodes themselves by tag, since the flag alone can be stale; absent nodes are
    // skipped.
    for (const auto& node : {leftArm_, rightArm_, bagHolder_}) {
        if (node && node->getActionByTag(kSwingTag)) return true;
    }
    return false;
}

void CharacterArms::start(float threshold, bool large) {
    // A swing stopped before its end (the figure cleaned up on its way to the photo scene)
    // never clears the flag itself.
    if (isAnimating_ && !anySwingRunning()) isAnimating_ = false;
    if (isAnimating_) return;
    if (engine::Random::uniform() > threshold) {
        // The bag turns with an exact copy of the left arm's swing.
        auto action = large ? getSwingAnimMore() : getSwingAnim();
        for (const auto& node : {leftArm_, bagHolder_}) {
            if (!node) continue;
            auto copy = action->clone();
            // anySwingRunning finds a swing by this tag, so the copy must carry it.
            copy->setTag(kSwingTag);
            node->runAction(copy);
        }
        isAnimating_ = true;
    }
    // A separate draw, so the right arm may swing alone, along with the left or not at all.
    if (engine::Random::uniform() > threshold) {
        if (rightArm_) rightArm_->runAction(large ? getSwingAnimMore() : getSwingAnim());
        isAnimating_ = true;
    }
}

void CharacterArms::animate() {
    start(0.6f, false);
}

void CharacterArms::animateMore() {
    start(0.4f, true);
}

}  // namespace game
