#include "platform/movie/linux/MovieDuration.h"

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>
#include <unistd.h>

#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace platform {

namespace {

constexpr GstClockTime kDiscoverTimeout = 10 * GST_SECOND;

}  // namespace

std::optional<double> readMovieDuration(const std::string& path) {
    // The discoverer's file source would block in open() on a named pipe, outside its timeout.
    std::string reason;
    const int fd = Files::openRegularFile(path, reason);
    if (fd < 0) {
        log("Movie: cannot read %s: %s", path.c_str(), reason.c_str());
        return std::nullopt;
    }
    ::close(fd);
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
        log("Movie: GStreamer cannot start: %s", error ? error->message : "unknown error");
        g_clear_error(&error);
        return std::nullopt;
    }
    gchar* uri = gst_filename_to_uri(path.c_str(), &error);
    if (!uri) {
        log("Movie: %s is not a file name: %s", path.c_str(),
            error ? error->message : "unknown error");
        g_clear_error(&error);
        return std::nullopt;
    }
    GstDiscoverer* discoverer = gst_discoverer_new(kDiscoverTimeout, &error);
    if (!discoverer) {
        log("Movie: no GStreamer discoverer: %s", error ? error->message : "unknown error");
        g_clear_error(&error);
        g_free(uri);
        return std::nullopt;
    }
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri, &error);
    std::optional<double> seconds;
    if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
        const GstClockTime duration = gst_discoverer_info_get_duration(info);
        if (GST_CLOCK_TIME_IS_VALID(duration) && duration > 0) {
            seconds = double(duration) / GST_SECOND;
        }
    }
    if (!seconds) {
        log("Movie: cannot read the running time of %s%s%s", path.c_str(), error ? ": " : "",
            error ? error->message : "");
    }
    g_clear_error(&error);
    if (info) g_object_unref(info);
    g_object_unref(discoverer);
    g_free(uri);
    return seconds;
}

}  // namespace platform
