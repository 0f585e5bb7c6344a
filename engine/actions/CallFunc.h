#pragma once

#include <functional>

#include "engine/actions/ActionInstant.h"

namespace engine {

// Calls a function. The function may stop this action, others, or remove the target.
class CallFunc : public ActionInstant {
public:
    explicit CallFunc(std::function<void()> fn);
    static std::shared_ptr<CallFunc> create(std::function<void()> fn);

    std::shared_ptr<Action> clone() const override;
    std::shared_ptr<FiniteTimeAction> reverse() const override;

protected:
    void perform() override;

private:
    std::function<void()> fn_;
};

}  // namespace engine
