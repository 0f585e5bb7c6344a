#pragma once

#include <functional>
#include <memory>

#include "platform/views/PlatformView.h"

namespace platform {

struct DeviceProfile;

// A picture size a capture session delivers, in pixels.
struct CapturePreset {
    int width = 640;
    int height = 480;
    bool operator==(const CapturePreset&) const = default;

    static constexpr CapturePreset vga() { return {640, 480}; }
    static constexpr CapturePreset hd720() { return {1280, 720}; }
    static constexpr CapturePreset hd1080() { return {1920, 1080}; }

    // The fabric photo: 1920x1080 on a tablet with a high-resolution screen when the camera
    // offers it, else 1280x720; 1280x720 on any other tablet or high-resolution screen;
    // 640x480 otherwise.
    static CapturePreset forFabricPhoto(const DeviceProfile& device,
                                        const std::function<bool(CapturePreset)>& accepted);
    // The character photo: 1280x720 on a tablet or a high-resolution screen, else 640x480.
    static CapturePreset forCharacterPhoto(const DeviceProfile& device);
};

// One use of the camera: a live preview and still pictures at one preset. The session stops
// (and lets the camera go) when its preview view leaves the window, and when it is freed.
// Main thread only.
class CaptureSession {
public:
    // The still (null: no still), on the main loop.
    using StillDone = std::function<void(std::shared_ptr<const Picture> still)>;

    virtual ~CaptureSession() = default;

    // Whether there is a camera to capture from; without one the session shows nothing and
    // every still comes back empty.
    virtual bool hasInput() const = 0;
    // Whether the camera offers pictures of that size.
    virtual bool canSetPreset(CapturePreset preset) const = 0;
    // False, keeping the preset, when the camera does not offer it.
    virtual bool setPreset(CapturePreset preset) = 0;
    virtual CapturePreset preset() const = 0;

    // Shows the latest picture of the camera, fitted into its bounds with the aspect kept.
    virtual const std::shared_ptr<PlatformView>& previewView() const = 0;

    virtual void startRunning() = 0;
    virtual void stopRunning() = 0;
    virtual bool isRunning() const = 0;

    // The camera's next picture. `done` runs exactly once, later, on the main loop: with the
    // picture (RGBA), or with null when there is no camera, the session is not running, the
    // camera fails or goes quiet, or the session ends first. A session whose stills come from
    // another thread counts each as work under way until its answer has run.
    virtual void captureStill(StillDone done) = 0;
};

// Makes capture sessions on the device's camera.
class CameraCapture {
public:
    virtual ~CameraCapture() = default;
    virtual std::unique_ptr<CaptureSession> newSession() = 0;
};

}  // namespace platform
