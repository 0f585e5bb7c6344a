#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Multiplies the target's scale factors by given amounts.
class ScaleBy : public ActionInterval {
public:
    ScaleBy(float duration, float byX, float byY);
    static std::shared_ptr<ScaleBy> create(float duration, float by);
    static std::shared_ptr<ScaleBy> create(float duration, float byX, float byY);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    std::shared_ptr<Action> clone() const override;
    // Scales by the reciprocals; null when a factor is zero.
    std::shared_ptr<FiniteTimeAction> reverse() const override;

private:
    float byX_, byY_;
    float fromX_ = 1, fromY_ = 1;
};

}  // namespace engine
