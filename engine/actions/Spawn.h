#pragma once

#include <memory>
#include <vector>

#include "engine/actions/ActionInterval.h"

namespace engine {

// Runs actions side by side; its duration is the longest of theirs. Shorter ones finish and
// stop at their own end.
class Spawn : public ActionInterval {
public:
    // Null actions are left out with a log line.
    explicit Spawn(std::vector<std::shared_ptr<FiniteTimeAction>> actions);
    static std::shared_ptr<Spawn> create(std::vector<std::shared_ptr<FiniteTimeAction>> actions);
    template <class... Actions>
    static std::shared_ptr<Spawn> create(std::shared_ptr<Actions>... actions) {
        return create(std::vector<std::shared_ptr<FiniteTimeAction>>{std::move(actions)...});
    }

    const std::vector<std::shared_ptr<FiniteTimeAction>>& actions() const { return actions_; }

    void startWithTarget(Node* target) override;
    void stop() override;
    void detachFromTarget() override;
    void update(float t) override;
    std::shared_ptr<Action> clone() const override;
    // Each action reversed, the shorter ones delayed so that all end together; null if one of
    // them cannot be reversed.
    std::shared_ptr<FiniteTimeAction> reverse() const override;

private:
    std::vector<std::shared_ptr<FiniteTimeAction>> actions_;
    // Per action: started and not yet finished.
    std::vector<bool> running_;
};

}  // namespace engine
