#include "game/state/Launches.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/app/Services.h"
#include "platform/defaults/UserDefaults.h"

namespace {

// The first launch is the one the start-up counted as 1, or one with nothing counted yet;
// without settings at all the game behaves as on its first launch.
TEST(LaunchesTest, OnlyTheFirstCountedLaunchIsTheFirst) {
    const std::pair<std::optional<std::int64_t>, bool> cases[] = {
        {std::nullopt, true}, {0, true}, {1, true}, {2, false}, {10, false}};
    platform::MemoryUserDefaults defaults;
    platform::Services services;
    services.defaults = &defaults;
    platform::ScopedServices scoped(services);
    for (const auto& [launches, first] : cases) {
        SCOPED_TRACE(launches ? std::to_string(*launches) : "never counted");
        defaults.removeObject(game::Launches::kCountKey);
        if (launches) defaults.setInteger(game::Launches::kCountKey, *launches);
        EXPECT_EQ(game::Launches::isFirst(), first);
    }
}

TEST(LaunchesTest, WithoutSettingsEveryLaunchIsTheFirst) {
    platform::ScopedServices scoped(platform::Services{});
    EXPECT_TRUE(game::Launches::isFirst());
}

}  // namespace
