#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {
class Sequence;
}  // namespace engine

namespace game {

// A scripted scene's steps at fixed times as one engine sequence: each call runs once its time,
// in seconds after the sequence starts, has come. Steps are listed in time order.
class TimedSteps {
public:
    using Step = std::pair<float, std::function<void()>>;
    static std::shared_ptr<engine::Sequence> sequence(const std::vector<Step>& steps);
};

}  // namespace game
