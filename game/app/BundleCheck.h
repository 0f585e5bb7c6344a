#pragma once

#include <string>
#include <vector>

namespace platform {
struct DeviceProfile;
}

namespace game {

// The check of the bundle at start. The game cannot go on without the title's, the character
// menu's and the dressing room's button sheets: a damaged one leaves a screen with no way on.
// Each, at the device's resolution, and its atlas must be in the bundle's manifest and stand
// in the bundle as a regular file of the size and checksum the generator wrote there. Every
// other file is read when it is needed; what the game can do without is logged and skipped.
class BundleCheck {
public:
    // The sheets, without their resolution suffix.
    static const std::vector<std::string>& essentialSheets();

    // Empty when every file the game cannot play without is whole; otherwise one line that
    // names the first that is not and says what is wrong with it.
    static std::string check(const std::string& bundle, const platform::DeviceProfile& device);

    // The one line that refuses the start: what is wrong, and what to do.
    static std::string refusal(const std::string& fault);
};

}  // namespace game
