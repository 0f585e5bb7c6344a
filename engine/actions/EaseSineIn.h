#pragma once

#include "engine/actions/ActionEase.h"

namespace engine {

// Starts slowly along a quarter sine wave.
class EaseSineIn : public ActionEase {
public:
    explicit EaseSineIn(std::shared_ptr<ActionInterval> inner);
    static std::shared_ptr<EaseSineIn> create(std::shared_ptr<ActionInterval> inner);

    std::shared_ptr<Action> clone() const override;
    std::shared_ptr<FiniteTimeAction> reverse() const override;

protected:
    float ease(float t) const override;
};

}  // namespace engine
