#pragma once

#include <memory>

#include "engine/actions/ActionInterval.h"

namespace engine {

// Runs an inner action over the same time with its progress reshaped by an easing curve.
class ActionEase : public ActionInterval {
public:
    // A null inner action makes an ease that does nothing (with a log line).
    explicit ActionEase(std::shared_ptr<ActionInterval> inner);

    const std::shared_ptr<ActionInterval>& inner() const { return inner_; }

    void startWithTarget(Node* target) override;
    void stop() override;
    void detachFromTarget() override;
    void update(float t) override;

protected:
    virtual float ease(float t) const = 0;
    // A copy or reversal of the inner action, for clone() and reverse() of subclasses.
    std::shared_ptr<ActionInterval> innerCopy() const;
    std::shared_ptr<ActionInterval> innerReversed() const;

private:
    std::shared_ptr<ActionInterval> inner_;
};

}  // namespace engine
