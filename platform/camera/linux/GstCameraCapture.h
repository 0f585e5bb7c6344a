#pragma once

#include <memory>
#include <string>
#include <thread>

#include "platform/camera/CaptureSession.h"

typedef struct _GstElement GstElement;
typedef struct _GstDevice GstDevice;

namespace platform {

class RunLoop;

// Capture with GStreamer. The camera is the first video source of the device monitor, made
// into an element by its device (so V4L2 and PipeWire cameras both work); a test camera
// stands in for it when the setting "camera_source" says so.
class GstCameraCapture : public CameraCapture {
public:
    static constexpr const char* kSourceSetting = "camera_source";

    struct Options {
        // "": the device's camera; "test": a moving test pattern; "file:PATH": the picture
        // in that file, held still.
        std::string source;
        RunLoop* runLoop = nullptr;
        // A still that no picture answers in this long comes back empty. Real seconds, on a
        // steady clock: a run loop on a virtual clock may pass its seconds faster than the
        // camera's pictures come.
        double stillTimeoutSeconds = 5;
        // The longest the main thread waits for the camera to stop; a camera that takes
        // longer (stuck in a read) is let go.
        double stopTimeoutSeconds = 0.5;
        // False: the device's cameras do not count (a headless run is the same everywhere).
        bool devices = true;
    };

    explicit GstCameraCapture(Options options) : options_(std::move(options)) {}
    std::unique_ptr<CaptureSession> newSession() override;
    void setDevicesAllowed(bool allowed) { options_.devices = allowed; }

    // Whether `source` names a test camera (which always counts as a camera).
    static bool isTestCamera(const std::string& source);

private:
    Options options_;
};

// One session: source, conversion to BGRx at the preset's size, and an app sink whose
// pictures feed the preview and the stills. Errors are watched on the bus from the
// streaming threads, so a still never waits on a failed pipeline.
class GstCaptureSession : public CaptureSession {
public:
    explicit GstCaptureSession(const GstCameraCapture::Options& options);
    ~GstCaptureSession() override;
    GstCaptureSession(const GstCaptureSession&) = delete;
    GstCaptureSession& operator=(const GstCaptureSession&) = delete;

    bool hasInput() const override { return pipeline_ != nullptr; }
    bool canSetPreset(CapturePreset preset) const override;
    bool setPreset(CapturePreset preset) override;
    CapturePreset preset() const override { return preset_; }
    const std::shared_ptr<PlatformView>& previewView() const override { return preview_; }
    void startRunning() override;
    void stopRunning() override;
    bool isRunning() const override { return running_; }
    void captureStill(StillDone done) override;

    // The pipeline's state now (a GstState); GST_STATE_NULL (1) when there is none.
    int pipelineState() const;

    // Stops `pipeline` on a thread of its own and waits at most `seconds` for it; whether it
    // stopped in time. If not, the thread holds the pipeline until the stop ends, if ever.
    static bool stopWithin(GstElement* pipeline, double seconds);

    struct Shared;

private:
    bool buildPipeline(const std::string& source);
    void applyPreset();
    // The pipeline let go of: nothing of it reaches the game any more.
    void releasePipeline();
    // Ends each still that waited out its time: runs on a thread of its own while stills wait.
    void watchStills();

    GstCameraCapture::Options options_;
    CapturePreset preset_ = CapturePreset::vga();
    std::shared_ptr<PlatformView> preview_;
    std::shared_ptr<Shared> shared_;
    GstElement* pipeline_ = nullptr;
    GstElement* caps_ = nullptr;  // the capsfilter that sets the size
    GstDevice* device_ = nullptr;
    bool anySize_ = false;  // the test cameras scale to any preset
    bool running_ = false;
    int windowListener_ = 0;
    std::thread watchdog_;
};

}  // namespace platform
