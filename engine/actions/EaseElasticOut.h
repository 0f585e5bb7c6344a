#pragma once

#include "engine/actions/ActionEase.h"

namespace engine {

// Overshoots the end and settles with a springy wobble.
class EaseElasticOut : public ActionEase {
public:
    // The wobble's period, in units of the action's progress.
    explicit EaseElasticOut(std::shared_ptr<ActionInterval> inner, float period = 0.3f);
    static std::shared_ptr<EaseElasticOut> create(std::shared_ptr<ActionInterval> inner,
                                                  float period = 0.3f);

    float period() const { return period_; }
    std::shared_ptr<Action> clone() const override;

protected:
    float ease(float t) const override;

private:
    float period_;
};

}  // namespace engine
