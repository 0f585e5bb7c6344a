/*
 * Watches for cameras being plugged in and out and reports to CameraQuery whether one is present.
 * A thread of its own starts GStreamer's device monitor, lists the cameras already there and ends;
 * from then on bus messages, handled on the thread that posts them, keep the set of cameras
 * current. Each report is posted to the main thread as a yes or no. The thread, the bus handler
 * and the posted calls work on one Watch, whose mutex guards the set, the monitor and the stopping
 * flag.
 */
#include "platform/camera/linux/GstCameraMonitor.h"

#include <gst/gst.h>

#include <mutex>
#include <set>
#include <utility>

#include "platform/camera/CameraQuery.h"
#include "platform/log/Log.h"

namespace platform {

// What the monitor's thread, GStreamer's device threads and the main thread share.
struct GstCameraMonitor::Watch {
    explicit Watch(RunLoop& loop) : runLoop(loop) {}

    RunLoop& runLoop;
    std::mutex mutex;
    bool stopping = false;                // under mutex
    GstDeviceMonitor* monitor = nullptr;  // under mutex once the thread has made it
    std::set<GstDevice*> cameras;         // under mutex; each held

    // Hands the answer to the main thread; nothing arrives after the monitor has gone.
    static void tell(const std::shared_ptr<Watch>& watch, bool present) {
        // The posted call holds only a weak pointer, so a queued answer does not keep Watch alive.
        // The stopping flag covers the case where another thread still holds it during shutdown.
        std::weak_ptr<Watch> weak = watch;
        watch->runLoop.postToMain([weak, present] {
            auto alive = weak.lock();
            if (!alive) return;
            {
                std::lock_guard lock(alive->mutex);
                if (alive->stopping) return;
            }
            logDebug("Platform", "Camera: %s", present ? "a camera is plugged in" : "no camera");
            CameraQuery::setDetected(present);
        });
    }

    // Counts the cameras that come and go; answers whether any is left.
    bool change(GstDevice* device, bool added) {
        std::lock_guard lock(mutex);
        if (added) {
            // A device can arrive both as a message and in the starting list. Only an insert that
            // succeeds takes a reference, and only an erase that succeeds gives one back, so the
            // counts match.
            if (cameras.insert(device).second) gst_object_ref(device);
        } else if (cameras.erase(device) > 0) {
            gst_object_unref(device);
        }
        return !cameras.empty();
    }

    static GstBusSyncReply onMessage(GstBus*, GstMessage* message, gpointer data) {
        auto* self = static_cast<std::weak_ptr<Watch>*>(data);
        const auto type = GST_MESSAGE_TYPE(message);
        if (type == GST_MESSAGE_DEVICE_ADDED || type == GST_MESSAGE_DEVICE_REMOVED) {
            if (auto watch = self->lock()) {
                GstDevice* device = nullptr;
                if (type == GST_MESSAGE_DEVICE_ADDED) {
                    gst_message_parse_device_added(message, &device);
                } else {
                    gst_message_parse_device_removed(message, &device);
                }
                if (device) {
                    tell(watch, watch->change(device, type == GST_MESSAGE_DEVICE_ADDED));
                    gst_object_unref(device);
                }
            }
        }
        gst_message_unref(message);
        return GST_BUS_DROP;
    }

    static void run(const std::shared_ptr<Watch>& watch) {
        GError* error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            logWarning("Platform", "No camera: GStreamer cannot start: %s",
                       error ? error->message : "unknown error");
            g_clear_error(&error);
            // A plain false, not an unset value: CameraQuery then answers no without asking its
            // probe.
            tell(watch, false);
            return;
        }
        GstDeviceMonitor* monitor = gst_device_monitor_new();
        gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
        GstBus* bus = gst_device_monitor_get_bus(monitor);
        // Installed before the monitor starts, so an early device message is not missed. The
        // handler owns a weak pointer, which does not keep Watch alive, and the deleter frees it.
        gst_bus_set_sync_handler(
            bus, &Watch::onMessage, new std::weak_ptr<Watch>(watch),
            [](gpointer data) { delete static_cast<std::weak_ptr<Watch>*>(data); });
        gst_object_unref(bus);
        {
            std::lock_guard lock(watch->mutex);
            if (watch->stopping) {
                gst_object_unref(monitor);
                return;
            }
            watch->monitor = monitor;
        }
        // Without a provider for video sources nothing is ever plugged in; the list below is
        // then empty.
        if (!gst_device_monitor_start(monitor)) {
            logDebug("Platform", "Camera: GStreamer has nothing that finds cameras");
        }
        // What was there before the monitor started; the messages may have told some already.
        GList* devices = gst_device_monitor_get_devices(monitor);
        for (GList* d = devices; d; d = d->next) watch->change(GST_DEVICE(d->data), true);
        g_list_free_full(devices, gst_object_unref);
        bool present = false;
        {
            // Read again from the set, since a message may have removed a device while the list
            // was being added.
            std::lock_guard lock(watch->mutex);
            present = !watch->cameras.empty();
        }
        tell(watch, present);
    }
};

GstCameraMonitor::GstCameraMonitor(RunLoop& runLoop) : watch_(std::make_shared<Watch>(runLoop)) {}

// stopping is set first so that queued answers are ignored, and the thread is joined without the
// mutex, which it may need to finish. After the join nothing else sets monitor, so it can be taken
// and stopped. The detected value is cleared last, and CameraQuery falls back to its probe.
GstCameraMonitor::~GstCameraMonitor() {
    GstDeviceMonitor* monitor = nullptr;
    {
        std::lock_guard lock(watch_->mutex);
        watch_->stopping = true;
    }
    if (thread_.joinable()) thread_.join();
    {
        std::lock_guard lock(watch_->mutex);
        monitor = std::exchange(watch_->monitor, nullptr);
    }
    if (monitor) {
        gst_device_monitor_stop(monitor);
        GstBus* bus = gst_device_monitor_get_bus(monitor);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(monitor);
    }
    std::lock_guard lock(watch_->mutex);
    for (GstDevice* device : watch_->cameras) gst_object_unref(device);
    watch_->cameras.clear();
    if (started_) CameraQuery::setDetected(std::nullopt);
}

void GstCameraMonitor::start() {
    if (started_) return;
    started_ = true;
    thread_ = std::thread([watch = watch_] { Watch::run(watch); });
}

}  // namespace platform
