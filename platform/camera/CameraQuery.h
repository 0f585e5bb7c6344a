#pragma once

#include <functional>
#include <optional>

namespace platform {

// Whether the device has a camera for the photo scenes. The answer comes, first to last, from
// a fixed answer (tests, the headless host), from what the platform's device monitor last saw
// (on Linux, GStreamer's device monitor, which keeps it current as cameras are plugged in and
// out), or from a probe asked on every query. With none of them there is no camera.
// Main thread only.
class CameraQuery {
public:
    using Probe = std::function<bool()>;

    static bool cameraAvailable();
    // An answer that holds until it is cleared with nullopt; it wins over everything else.
    static void setCameraAvailable(std::optional<bool> available);
    // What the device monitor sees now; nullopt when it is not watching (any more).
    static void setDetected(std::optional<bool> present);
    // Asked on every query that neither of the above answers. Empty: no probe.
    static void setProbe(Probe probe);
};

}  // namespace platform
