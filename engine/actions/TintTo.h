/*
 * Declares a timed colour change that starts from whatever colour the target has at that moment.
 */
#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/Geometry.h"

namespace engine {

// Changes the target's colour to a value.
class TintTo : public ActionInterval {
public:
    TintTo(float duration, Color3B color);
    static std::shared_ptr<TintTo> create(float duration, Color3B color);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    std::shared_ptr<Action> clone() const override;

private:
    Color3B to_;
    // White by default, until a start with a target replaces it.
    Color3B from_;
};

}  // namespace engine
