/*
 * Wraps a function as an action; an empty one is skipped, because calling an empty std::function
 * throws.
 */
#include "engine/actions/CallFunc.h"

namespace engine {

CallFunc::CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}

std::shared_ptr<CallFunc> CallFunc::create(std::function<void()> fn) {
    return std::make_shared<CallFunc>(std::move(fn));
}

void CallFunc::perform() {
    if (fn_) fn_();
}

std::shared_ptr<Action> CallFunc::clone() const {
    return create(fn_);
}

// A call has no opposite, so the reverse calls the same function.
std::shared_ptr<FiniteTimeAction> CallFunc::reverse() const {
    return create(fn_);
}

}  // namespace engine
