/*
 * Finds a screen profile by its exact name and applies the scale: "tablet" at 2 is 768 by 1024
 * points, so 1536 by 2048 pixels.
 */
#include "platform/app/DeviceProfile.h"

namespace platform {

std::optional<DeviceProfile> DeviceProfile::named(const std::string& name, int scale) {
    if (scale != 1 && scale != 2) return std::nullopt;
    if (name == "phone") return DeviceProfile{name, 320, 480, scale, false};
    if (name == "phone-tall") return DeviceProfile{name, 320, 568, scale, false};
    if (name == "tablet") return DeviceProfile{name, 768, 1024, scale, true};
    return std::nullopt;
}

}  // namespace platform
