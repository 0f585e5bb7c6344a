#pragma once

#include <optional>
#include <string>

namespace platform {

// The device the game runs as: a portrait screen size in points and pixels per point.
struct DeviceProfile {
    std::string name;  // "phone", "phone-tall" or "tablet"
    int widthPoints = 320;
    int heightPoints = 480;
    int scale = 2;
    bool isTablet = false;

    int widthPixels() const { return widthPoints * scale; }
    int heightPixels() const { return heightPoints * scale; }

    // Null for an unknown name or a scale other than 1 or 2.
    static std::optional<DeviceProfile> named(const std::string& name, int scale);
};

}  // namespace platform
