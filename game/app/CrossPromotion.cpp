#include "game/app/CrossPromotion.h"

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
    defaults->registerDefaults({{"sound_enabled", true},
                                {"cross_promotion_enabled", true},
                                {"for_parents_enabled", true},
                                {"number_of_launches", std::int64_t(0)}});
    defaults->setInteger("number_of_launches", defaults->integerForKey("number_of_launches") + 1);
    defaults->synchronize();
}

}  // namespace game
