/*
 * Declares a timed change to absolute scale factors, so the end does not depend on the scale at
 * start.
 */
#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Scales the target to given scale factors.
class ScaleTo : public ActionInterval {
public:
    ScaleTo(float duration, float scaleX, float scaleY);
    static std::shared_ptr<ScaleTo> create(float duration, float scale);
    static std::shared_ptr<ScaleTo> create(float duration, float scaleX, float scaleY);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    std::shared_ptr<Action> clone() const override;

private:
    float toX_, toY_;
    // Overwritten by startWithTarget when it gets a target.
    float fromX_ = 1, fromY_ = 1;
};

}  // namespace engine
