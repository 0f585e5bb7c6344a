#pragma once

#include <functional>
#include <optional>

namespace platform {

// Whether the device has a camera for the photo scenes. The answer comes from a probe the
// platform installs (on Linux, GStreamer's device monitor); tests and the headless host set a
// fixed answer instead. With neither there is no camera.
class CameraQuery {
public:
    using Probe = std::function<bool()>;

    static bool cameraAvailable();
    // An answer that holds until it is cleared with nullopt; it wins over the probe.
    static void setCameraAvailable(std::optional<bool> available);
    // Asked on every query, so a camera plugged in later is found. Empty: no probe.
    static void setProbe(Probe probe);
};

}  // namespace platform
