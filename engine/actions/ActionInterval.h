#pragma once

#include "engine/actions/FiniteTimeAction.h"

namespace engine {

// An action spread over its duration. The first step after a start counts as time zero, so
// the action shows its starting state on the frame it starts; later steps add their dt. An
// action of zero duration reaches its end on its first step.
class ActionInterval : public FiniteTimeAction {
public:
    float elapsed() const { return elapsed_; }

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;

private:
    float elapsed_ = 0;
    bool firstTick_ = true;
};

}  // namespace engine
