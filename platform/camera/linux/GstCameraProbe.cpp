/*
 * Starts GStreamer if need be, asks a device monitor for the video sources present at this moment
 * and reduces the list to yes or no; a GStreamer that cannot start counts as no camera.
 */
#include "platform/camera/linux/GstCameraProbe.h"

#include <gst/gst.h>

#include "platform/log/Log.h"

namespace platform {

bool GstCameraProbe::videoSourcePresent() {
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
        logWarning("Platform", "No camera: GStreamer cannot start: %s",
                   error ? error->message : "unknown error");
        g_clear_error(&error);
        return false;
    }
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    // Without starting the monitor this asks every matching provider for its devices now.
    GList* devices = gst_device_monitor_get_devices(monitor);
    const bool found = devices != nullptr;
    // The list holds a reference to each device, so freeing the list alone would leak them.
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return found;
}

}  // namespace platform
