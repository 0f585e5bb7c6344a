#pragma once

#include "engine/actions/FadeTo.h"

namespace engine {

// Fades the target to fully transparent.
class FadeOut : public FadeTo {
public:
    explicit FadeOut(float duration);
    static std::shared_ptr<FadeOut> create(float duration);

    std::shared_ptr<Action> clone() const override;
    std::shared_ptr<FiniteTimeAction> reverse() const override;
};

}  // namespace engine
