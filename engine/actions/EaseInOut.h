#pragma once

#include "engine/actions/ActionEase.h"

namespace engine {

// Starts and ends slowly; the rate sets how steep the middle is.
class EaseInOut : public ActionEase {
public:
    EaseInOut(std::shared_ptr<ActionInterval> inner, float rate);
    static std::shared_ptr<EaseInOut> create(std::shared_ptr<ActionInterval> inner, float rate);

    float rate() const { return rate_; }
    std::shared_ptr<Action> clone() const override;
    std::shared_ptr<FiniteTimeAction> reverse() const override;

protected:
    float ease(float t) const override;

private:
    float rate_;
};

}  // namespace engine
