#pragma once

#include <functional>
#include <string>

namespace platform {

// The game's one way to write a log line. Lines go to standard error with a time stamp,
// unless a sink is installed (tests capture lines that way).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(const std::string& line);

using LogSink = std::function<void(const std::string& line)>;

// Installs a sink that receives every line instead of standard error; returns the previous one.
// An empty sink restores standard error.
LogSink setLogSink(LogSink sink);

}  // namespace platform
