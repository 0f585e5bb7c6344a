/*
 * Keeps the launch count. The first sharedInstance() call runs the constructor, which does all the
 * work; later calls count nothing, and without a defaults store nothing is registered or saved.
 */
#include "game/app/CrossPromotion.h"

#include <cstdint>
#include <limits>

#include "platform/app/Services.h"
#include "platform/defaults/UserDefaults.h"

namespace game {

CrossPromotion& CrossPromotion::sharedInstance() {
    static CrossPromotion service;
    return service;
}

CrossPromotion::CrossPromotion() {
    auto* defaults = platform::Services::current().defaults;
    if (!defaults) return;
    // Registered before the count is read, so that with nothing saved yet the launch reads 0 and
    // saves 1.
    defaults->registerDefaults({{"sound_enabled", true},
                                {"cross_promotion_enabled", true},
                                {"for_parents_enabled", true},
                                {"number_of_launches", std::int64_t(0)}});
    // A count saved at the maximum stays there instead of wrapping round.
    const std::int64_t launches = defaults->integerForKey("number_of_launches");
    if (launches < std::numeric_limits<std::int64_t>::max()) {
        defaults->setInteger("number_of_launches", launches + 1);
    }
    defaults->synchronize();
}

}  // namespace game
