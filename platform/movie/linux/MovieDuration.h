#pragma once

#include <optional>
#include <string>

namespace platform {

// The running time of a movie file in seconds, read with GStreamer; none, with a log line,
// when the file cannot be read or tells no time.
std::optional<double> readMovieDuration(const std::string& path);

}  // namespace platform
