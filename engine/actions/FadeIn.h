#pragma once

#include "engine/actions/FadeTo.h"

namespace engine {

// Fades the target to fully opaque.
class FadeIn : public FadeTo {
public:
    explicit FadeIn(float duration);
    static std::shared_ptr<FadeIn> create(float duration);

    std::shared_ptr<Action> clone() const override;
    std::shared_ptr<FiniteTimeAction> reverse() const override;
};

}  // namespace engine
