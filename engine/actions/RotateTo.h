#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Turns the target to an angle (degrees, clockwise) the shorter way round. The end angle
// equals the requested one up to whole turns.
class RotateTo : public ActionInterval {
public:
    RotateTo(float duration, float degrees);
    static std::shared_ptr<RotateTo> create(float duration, float degrees);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    std::shared_ptr<Action> clone() const override;

private:
    float to_;
    float from_ = 0;
    float diff_ = 0;
};

}  // namespace engine
