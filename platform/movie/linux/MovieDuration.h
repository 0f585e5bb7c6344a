#pragma once

#include <optional>
#include <string>

namespace platform {

// The running time of a movie file in seconds: the one written beside it ("NAME.duration",
// a decimal number of seconds, as the bundle's movies have), or else what GStreamer reads in
// the file. None, with a log line, when neither tells a time.
std::optional<double> readMovieDuration(const std::string& path);

// The running time written beside the movie alone; none, quietly, when there is no such file,
// and with a log line when it is damaged.
std::optional<double> readWrittenMovieDuration(const std::string& path);

// What GStreamer reads in the file itself.
std::optional<double> probeMovieDuration(const std::string& path);

}  // namespace platform
