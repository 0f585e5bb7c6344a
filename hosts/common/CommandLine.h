#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/DeviceProfile.h"

namespace hosts {

// What `dressup` was asked to do.
struct CommandLine {
    bool headless = false;
    platform::DeviceProfile profile = *platform::DeviceProfile::named("phone", 2);
    std::optional<std::uint32_t> seed;
    int frames = 1;  // headless: frames stepped before the script runs
    std::string script;
    int monkey = 0;  // headless: random gestures played after the script
    std::string screenshotDir = ".";
    std::string bundle;
    bool help = false;

    // On bad arguments: nullopt and `error` says what is wrong.
    static std::optional<CommandLine> parse(const std::vector<std::string>& args,
                                            std::string& error);
    static const char* usage();
};

}  // namespace hosts
