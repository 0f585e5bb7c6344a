/*
 * Turns step times into the gaps between them: steps at 0, 1.5 and 1.5 become a call, a delay of
 * 1.5 and two calls.
 */
#include "game/scenes/TimedSteps.h"

#include "engine/actions/Actions.h"

namespace game {

std::shared_ptr<engine::Sequence> TimedSteps::sequence(const std::vector<Step>& steps) {
    std::vector<std::shared_ptr<engine::FiniteTimeAction>> actions;
    float at = 0;
    for (const auto& [time, run] : steps) {
        if (time > at) actions.push_back(engine::DelayTime::create(time - at));
        actions.push_back(engine::CallFunc::create(run));
        at = time;
    }
    return engine::Sequence::create(std::move(actions));
}

}  // namespace game
