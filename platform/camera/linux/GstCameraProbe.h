#pragma once

namespace platform {

// Looks for a camera the way the photo scenes will open one: GStreamer's device monitor,
// filtered to video sources ("Video/Source"), probing the devices as they are now.
class GstCameraProbe {
public:
    static bool videoSourcePresent();
};

}  // namespace platform
