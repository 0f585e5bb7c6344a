/*
 * Compares the saved launch count with 1, so a count of 0 also reads as the first launch.
 */
#include "game/state/Launches.h"

#include <cstdint>

#include "platform/app/Services.h"
#include "platform/defaults/UserDefaults.h"

namespace game {

bool Launches::isFirst() {
    const auto* defaults = platform::Services::current().defaults;
    const std::int64_t launches = defaults ? defaults->integerForKey(kCountKey) : 0;
    return launches <= 1;
}

}  // namespace game
