/*
 * Supplies the fallback for actions without a reverse of their own; callers must check for null.
 */
#include "engine/actions/FiniteTimeAction.h"

#include "platform/log/Log.h"

namespace engine {

std::shared_ptr<FiniteTimeAction> FiniteTimeAction::reverse() const {
    platform::logWarning("Engine", "This action cannot be reversed");
    return nullptr;
}

}  // namespace engine
