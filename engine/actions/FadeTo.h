/*
 * Declares the fade whose end value is fixed when it is made and whose start value comes from the
 * node.
 */
#pragma once

#include <cstdint>

#include "engine/actions/ActionInterval.h"

namespace engine {

// Changes the target's opacity to a value.
class FadeTo : public ActionInterval {
public:
    FadeTo(float duration, std::uint8_t opacity);
    static std::shared_ptr<FadeTo> create(float duration, std::uint8_t opacity);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    std::shared_ptr<Action> clone() const override;

private:
    std::uint8_t to_;
    // Replaced on every start that has a target.
    std::uint8_t from_ = 255;
};

}  // namespace engine
