#include "platform/log/Log.h"

#include <sys/time.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace platform {

namespace {

// Function-local statics so that logging from static initialisers is safe.
std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

std::string timeStamp() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm local{};
    localtime_r(&tv.tv_sec, &local);
    char buffer[64];
    std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(buffer + length, sizeof buffer - length, ".%03d ",
                  static_cast<int>(tv.tv_usec / 1000));
    return buffer;
}

}  // namespace

void logLine(const std::string& text) {
    std::string line = text;
    while (!line.empty() && line.back() == '\n') {
        line.pop_back();
    }
    std::lock_guard<std::mutex> lock(logMutex());
    if (LogSink& sink = currentSink()) {
        sink(line);
        return;
    }
    std::string out = timeStamp() + line + "\n";
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
}

void log(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list retry;
    va_copy(retry, args);
    int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        va_end(retry);
        logLine(std::string("(unformattable log message) ") + format);
        return;
    }
    if (static_cast<std::size_t>(length) < sizeof small) {
        va_end(retry);
        logLine(std::string(small, static_cast<std::size_t>(length)));
        return;
    }
    std::string large(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(large.data(), large.size(), format, retry);
    va_end(retry);
    large.resize(static_cast<std::size_t>(length));
    logLine(large);
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(logMutex());
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

}  // namespace platform
