#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Does nothing for a while; a pause between the steps of a sequence.
class DelayTime : public ActionInterval {
public:
    explicit DelayTime(float duration);
    static std::shared_ptr<DelayTime> create(float duration);

    std::shared_ptr<Action> clone() const override;
    std::shared_ptr<FiniteTimeAction> reverse() const override;
};

}  // namespace engine
