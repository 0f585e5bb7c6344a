#pragma once

#include "engine/actions/ActionEase.h"

namespace engine {

// Backs up a little before setting off.
class EaseBackIn : public ActionEase {
public:
    explicit EaseBackIn(std::shared_ptr<ActionInterval> inner);
    static std::shared_ptr<EaseBackIn> create(std::shared_ptr<ActionInterval> inner);

    std::shared_ptr<Action> clone() const override;
    std::shared_ptr<FiniteTimeAction> reverse() const override;

protected:
    float ease(float t) const override;
};

}  // namespace engine
