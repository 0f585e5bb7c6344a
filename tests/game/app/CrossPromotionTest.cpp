/*
 * Checks that constructing a game::CrossPromotion registers default settings that read as on and
 * adds one to a stored launch count, using in-memory defaults shared by four short-lived
 * instances.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "game/app/CrossPromotion.h"
#include "platform/app/Services.h"
#include "platform/defaults/UserDefaults.h"

namespace {

struct Promotion : game::CrossPromotion {};

TEST(CrossPromotionTest, MakingTheServiceRegistersTheSettingsAndCountsTheLaunch) {
    platform::MemoryUserDefaults defaults;
    platform::ScopedServices services(platform::Services{nullptr, nullptr, &defaults, nullptr});
    { Promotion first; }
    EXPECT_EQ(defaults.integerForKey("number_of_launches"), 1) << "the first launch reads 1";
    EXPECT_TRUE(defaults.boolForKey("sound_enabled"));
    EXPECT_TRUE(defaults.boolForKey("for_parents_enabled"));
    EXPECT_TRUE(defaults.boolForKey("cross_promotion_enabled"));
    { Promotion second; }
    EXPECT_EQ(defaults.integerForKey("number_of_launches"), 2);

    defaults.setBool("sound_enabled", false);  // a stored value wins over the registered one
    { Promotion third; }
    EXPECT_FALSE(defaults.boolForKey("sound_enabled"));

    // The count is planted at the largest 64-bit value, where adding one would overflow a signed
    // integer, so the fourth construction must leave it unchanged.
    const std::int64_t most = std::numeric_limits<std::int64_t>::max();
    defaults.setInteger("number_of_launches", most);
    { Promotion atTheMaximum; }
    EXPECT_EQ(defaults.integerForKey("number_of_launches"), most) << "it stops there";
}

}  // namespace
