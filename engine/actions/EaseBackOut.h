#pragma once

#include "engine/actions/ActionEase.h"

namespace engine {

// Overshoots the end a little and comes back.
class EaseBackOut : public ActionEase {
public:
    explicit EaseBackOut(std::shared_ptr<ActionInterval> inner);
    static std::shared_ptr<EaseBackOut> create(std::shared_ptr<ActionInterval> inner);

    std::shared_ptr<Action> clone() const override;
    std::shared_ptr<FiniteTimeAction> reverse() const override;

protected:
    float ease(float t) const override;
};

}  // namespace engine
