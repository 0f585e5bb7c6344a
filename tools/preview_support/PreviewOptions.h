#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/app/DeviceProfile.h"

namespace tools {

// A preview tool's command line: OUT first, then --device and --scale, which every tool takes,
// and the tool's own options.
struct PreviewOptions {
    // Handles one of the tool's own options, taking its value from `next` ("" when the line
    // ends); false when the option is not the tool's.
    using Extra =
        std::function<bool(const std::string& option, const std::function<std::string()>& next)>;

    // False, after saying why on stderr, for a missing OUT or an unknown option.
    bool parse(int argc, char** argv, const char* outName, const Extra& extra = {});
    // The device asked for; empty, after saying so on stderr, when there is none such.
    std::optional<platform::DeviceProfile> profile() const;

    std::string out;
    std::string device = "phone";
    int scale = 2;
};

}  // namespace tools
