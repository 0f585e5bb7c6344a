/*
 * Picks a capture size from the kind of device and its screen scale.
 */
#include "platform/camera/CaptureSession.h"

#include "platform/app/DeviceProfile.h"

namespace platform {

CapturePreset CapturePreset::forFabricPhoto(const DeviceProfile& device,
                                            const std::function<bool(CapturePreset)>& accepted) {
    // An empty accepted counts as a refusal, so a tablet at scale 2 then gets 1280x720. Other
    // devices are never asked.
    if (device.isTablet && device.scale == 2) {
        return accepted && accepted(hd1080()) ? hd1080() : hd720();
    }
    if (device.isTablet || device.scale == 2) return hd720();
    return vga();
}

CapturePreset CapturePreset::forCharacterPhoto(const DeviceProfile& device) {
    return device.isTablet || device.scale == 2 ? hd720() : vga();
}

}  // namespace platform
