#pragma once

#include "engine/actions/ActionEase.h"

namespace engine {

// Ends slowly along a quarter sine wave.
class EaseSineOut : public ActionEase {
public:
    explicit EaseSineOut(std::shared_ptr<ActionInterval> inner);
    static std::shared_ptr<EaseSineOut> create(std::shared_ptr<ActionInterval> inner);

    std::shared_ptr<Action> clone() const override;
    std::shared_ptr<FiniteTimeAction> reverse() const override;

protected:
    float ease(float t) const override;
};

}  // namespace engine
