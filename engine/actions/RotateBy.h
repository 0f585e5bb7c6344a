/*
 * Declares a timed turn measured from wherever the target stands when the action starts.
 */
#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Turns the target by an angle (degrees, clockwise).
class RotateBy : public ActionInterval {
public:
    RotateBy(float duration, float degrees);
    static std::shared_ptr<RotateBy> create(float duration, float degrees);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    std::shared_ptr<Action> clone() const override;
    std::shared_ptr<FiniteTimeAction> reverse() const override;

private:
    float by_;
    // Read again at each start with a target, so a second run turns on from there.
    float from_ = 0;
};

}  // namespace engine
