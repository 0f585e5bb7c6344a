#pragma once

#include <memory>

#include "engine/actions/Action.h"

namespace engine {

// An action that takes a known time.
class FiniteTimeAction : public Action {
public:
    float duration() const { return duration_; }
    // The action played backwards from where this one ends, or null (with a log line) for
    // actions that cannot be reversed, such as those moving to an absolute value.
    virtual std::shared_ptr<FiniteTimeAction> reverse() const;

protected:
    // Negative durations count as zero.
    void setDuration(float seconds) { duration_ = seconds > 0 ? seconds : 0; }

private:
    float duration_ = 0;
};

}  // namespace engine
