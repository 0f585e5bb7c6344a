#pragma once

#include <optional>

namespace platform {

// Whether the device has a camera for the photo scenes. The Linux build answers "no camera"
// until a capture back end exists; tests and the headless host set the answer themselves.
class CameraQuery {
public:
    static bool cameraAvailable();
    // An answer that holds until it is cleared with nullopt.
    static void setCameraAvailable(std::optional<bool> available);
};

}  // namespace platform
