#pragma once

#include "engine/actions/ActionEase.h"

namespace engine {

// Starts and ends slowly along half a sine wave.
class EaseSineInOut : public ActionEase {
public:
    explicit EaseSineInOut(std::shared_ptr<ActionInterval> inner);
    static std::shared_ptr<EaseSineInOut> create(std::shared_ptr<ActionInterval> inner);

    std::shared_ptr<Action> clone() const override;
    std::shared_ptr<FiniteTimeAction> reverse() const override;

protected:
    float ease(float t) const override;
};

// The game's one eased move: `action` starting and ending slowly.
std::shared_ptr<EaseSineInOut> eased(std::shared_ptr<ActionInterval> action);

}  // namespace engine
