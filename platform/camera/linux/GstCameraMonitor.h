#pragma once

#include <memory>
#include <thread>

#include "platform/runloop/RunLoop.h"

namespace platform {

// Keeps the camera query's answer current from GStreamer's device monitor, filtered to video
// sources ("Video/Source") as the photo scenes open them. Starting GStreamer and the first look
// at the devices take tens of milliseconds, so they run on a thread of their own and nothing
// waits for them; from then on every camera plugged in or out is handed to the main thread as
// the new answer. Until the first answer the query has none from here.
class GstCameraMonitor {
public:
    explicit GstCameraMonitor(RunLoop& runLoop);
    // Stops watching and takes the answer back.
    ~GstCameraMonitor();
    GstCameraMonitor(const GstCameraMonitor&) = delete;
    GstCameraMonitor& operator=(const GstCameraMonitor&) = delete;

    // Starts watching; returns at once. Later calls do nothing.
    void start();
    bool started() const { return started_; }

private:
    struct Watch;
    std::shared_ptr<Watch> watch_;
    std::thread thread_;
    bool started_ = false;
};

}  // namespace platform
