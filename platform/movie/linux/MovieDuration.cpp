#include "platform/movie/linux/MovieDuration.h"

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <locale>
#include <sstream>

#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace platform {

namespace {

constexpr GstClockTime kDiscoverTimeout = 10 * GST_SECOND;
// A number and a line end; anything longer is not one of ours.
constexpr std::uint64_t kMaxWrittenBytes = 64;
// Longer than any intro a child would sit through: a damaged file, not a running time.
constexpr double kMaxSeconds = 600;

// Whether the film is a regular file that can be opened; what is not is said once.
bool isReadableMovie(const std::string& path) {
    std::string reason;
    const int fd = Files::openRegularFile(path, reason);
    if (fd < 0) {
        logWarning("Platform", "Movie: cannot read %s: %s", path.c_str(), reason.c_str());
        return false;
    }
    ::close(fd);
    return true;
}

}  // namespace

std::optional<double> readMovieDuration(const std::string& path) {
    // The film must be there to be played: what is missing or no regular file is refused as
    // the probe refuses it, whatever is written beside it.
    if (!isReadableMovie(path)) return std::nullopt;
    if (auto seconds = readWrittenMovieDuration(path)) return seconds;
    return probeMovieDuration(path);
}

std::optional<double> readWrittenMovieDuration(const std::string& path) {
    const std::string file = path + ".duration";
    if (!Files::exists(file)) return std::nullopt;
    std::string reason;
    auto bytes = Files::readFile(file, kMaxWrittenBytes, reason);
    if (!bytes) {
        logWarning("Platform", "Movie: cannot read the running time in %s: %s", file.c_str(),
                   reason.c_str());
        return std::nullopt;
    }
    const std::string text(bytes->begin(), bytes->end());
    // Written in the C locale's notation, whatever the player's locale.
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double seconds = 0;
    std::string rest;
    if (!(in >> seconds) || (in >> rest) || !std::isfinite(seconds) || seconds <= 0 ||
        seconds > kMaxSeconds) {
        logWarning("Platform", "Movie: %s holds no running time", file.c_str());
        return std::nullopt;
    }
    return seconds;
}

std::optional<double> probeMovieDuration(const std::string& path) {
    // The discoverer's file source would block in open() on a named pipe, outside its timeout.
    if (!isReadableMovie(path)) return std::nullopt;
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
        logWarning("Platform", "Movie: GStreamer cannot start: %s",
                   error ? error->message : "unknown error");
        g_clear_error(&error);
        return std::nullopt;
    }
    gchar* uri = gst_filename_to_uri(path.c_str(), &error);
    if (!uri) {
        logWarning("Platform", "Movie: %s is not a file name: %s", path.c_str(),
                   error ? error->message : "unknown error");
        g_clear_error(&error);
        return std::nullopt;
    }
    GstDiscoverer* discoverer = gst_discoverer_new(kDiscoverTimeout, &error);
    if (!discoverer) {
        logWarning("Platform", "Movie: no GStreamer discoverer: %s",
                   error ? error->message : "unknown error");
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
        logWarning("Platform", "Movie: cannot read the running time of %s%s%s", path.c_str(),
                   error ? ": " : "", error ? error->message : "");
    }
    g_clear_error(&error);
    if (info) g_object_unref(info);
    g_object_unref(discoverer);
    g_free(uri);
    return seconds;
}

}  // namespace platform
