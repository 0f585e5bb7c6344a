#pragma once

#include <memory>

#include "engine/actions/Action.h"

namespace engine {

class ActionInterval;

// Runs an action over and over until stopped; never done. The time a frame runs past the end
// of one run is carried into the next, so the loop does not drift.
class RepeatForever : public Action {
public:
    explicit RepeatForever(std::shared_ptr<ActionInterval> inner);
    static std::shared_ptr<RepeatForever> create(std::shared_ptr<ActionInterval> inner);

    const std::shared_ptr<ActionInterval>& inner() const { return inner_; }

    void startWithTarget(Node* target) override;
    void stop() override;
    void detachFromTarget() override;
    void step(float dt) override;
    bool isDone() const override { return !inner_; }
    std::shared_ptr<Action> clone() const override;

private:
    std::shared_ptr<ActionInterval> inner_;
};

}  // namespace engine
