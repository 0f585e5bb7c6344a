#pragma once

#include "engine/actions/FiniteTimeAction.h"

namespace engine {

// An action that happens at once: it takes no time and does its work once per start, on its
// first step or update.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) override;
    bool isDone() const override { return done_; }

protected:
    virtual void perform() = 0;

private:
    bool done_ = false;
};

}  // namespace engine
