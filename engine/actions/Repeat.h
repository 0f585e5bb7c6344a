#pragma once

#include <memory>

#include "engine/actions/ActionInterval.h"

namespace engine {

// Runs an action a number of times in a row, restarting it from the target's state at the
// end of each run; its duration is the inner one's times the count.
class Repeat : public ActionInterval {
public:
    Repeat(std::shared_ptr<FiniteTimeAction> inner, unsigned times);
    static std::shared_ptr<Repeat> create(std::shared_ptr<FiniteTimeAction> inner, unsigned times);

    const std::shared_ptr<FiniteTimeAction>& inner() const { return inner_; }
    unsigned times() const { return times_; }

    void startWithTarget(Node* target) override;
    void stop() override;
    void detachFromTarget() override;
    void update(float t) override;
    std::shared_ptr<Action> clone() const override;
    std::shared_ptr<FiniteTimeAction> reverse() const override;

private:
    std::shared_ptr<FiniteTimeAction> inner_;
    unsigned times_;
    unsigned completed_ = 0;
    bool innerStarted_ = false;
};

}  // namespace engine
