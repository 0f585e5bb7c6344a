#pragma once

#include <memory>
#include <vector>

#include "engine/actions/ActionInterval.h"

namespace engine {

// Runs actions one after another; its duration is the sum of theirs. Each starts when the
// previous one ends; a long frame finishes every action it jumps over, instant ones included.
// Time running backwards (from an easing) goes to the action in progress.
class Sequence : public ActionInterval {
public:
    // Null actions are left out with a log line.
    explicit Sequence(std::vector<std::shared_ptr<FiniteTimeAction>> actions);
    static std::shared_ptr<Sequence> create(std::vector<std::shared_ptr<FiniteTimeAction>> actions);
    template <class... Actions>
    static std::shared_ptr<Sequence> create(std::shared_ptr<Actions>... actions) {
        return create(std::vector<std::shared_ptr<FiniteTimeAction>>{std::move(actions)...});
    }

    const std::vector<std::shared_ptr<FiniteTimeAction>>& actions() const { return actions_; }

    void startWithTarget(Node* target) override;
    void stop() override;
    void detachFromTarget() override;
    void update(float t) override;
    std::shared_ptr<Action> clone() const override;
    // Each action reversed, in reverse order; null if one of them cannot be reversed.
    std::shared_ptr<FiniteTimeAction> reverse() const override;

private:
    std::vector<std::shared_ptr<FiniteTimeAction>> actions_;
    std::vector<float> starts_;
    std::size_t current_ = 0;
    bool currentStarted_ = false;
};

}  // namespace engine
