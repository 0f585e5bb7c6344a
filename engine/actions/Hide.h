/*
 * Declares an action with no state of its own, so a copy is simply a new one and earlier
 * visibility is not remembered.
 */
#pragma once

#include "engine/actions/ActionInstant.h"

namespace engine {

// Makes the target invisible.
class Hide : public ActionInstant {
public:
    static std::shared_ptr<Hide> create() { return std::make_shared<Hide>(); }

    std::shared_ptr<Action> clone() const override;
    std::shared_ptr<FiniteTimeAction> reverse() const override;

protected:
    void perform() override;
};

}  // namespace engine
