/*
 * Reads OUT and the options into plain fields, offering unknown ones to the tool's callback, and
 * later looks up the device profile from them.
 */
#include "tools/preview_support/PreviewOptions.h"

#include <cstdio>
#include <cstdlib>

namespace tools {

bool PreviewOptions::parse(int argc, char** argv, const char* outName, const Extra& extra) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s %s [options]\n", argv[0], outName);
        return false;
    }
    out = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves the loop's own index, so a value is not read again as an option: --device at 2
        // takes 3, and the loop goes on at 4.
        const std::function<std::string()> next = [&]() -> std::string {
            return i + 1 < argc ? argv[++i] : "";
        };
        if (a == "--device") {
            device = next();
        } else if (a == "--scale") {
            // atoi gives 0 for missing or non-numeric text, which is left for profile() to look
            // up.
            scale = std::atoi(next().c_str());
        } else if (!extra || !extra(a, next)) {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return false;
        }
    }
    return true;
}

std::optional<platform::DeviceProfile> PreviewOptions::profile() const {
    auto found = platform::DeviceProfile::named(device, scale);
    if (!found) std::fprintf(stderr, "unknown device or scale\n");
    return found;
}

}  // namespace tools
