/*
 * Turns log calls into lines and hands each to one outlet: the installed sink, or standard error
 * when there is none. The printf-style functions expand their arguments through format() and then
 * meet in logLine, which trims the text and picks the outlet under a lock. A second list, with its
 * own lock, holds the warnings that ExpectedWarning objects register; isExpectedLogLine only
 * consults it and does not stop a line from being written.
 */
#include "platform/log/Log.h"

#include <sys/time.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <regex>
#include <vector>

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

struct Expected {
    std::string domain;
    std::regex pattern;
};

// Separate from logMutex because a sink runs with that one held: the sink can still call
// isExpectedLogLine without locking the same mutex twice.
std::mutex& expectedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<Expected>& expectedWarnings() {
    static std::vector<Expected> list;
    return list;
}

std::string timeStamp() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm local{};
    localtime_r(&tv.tv_sec, &local);
    char buffer[64];
    std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    // Whole milliseconds, cut and padded to three digits: 45678 microseconds give ".045 ".
    std::snprintf(buffer + length, sizeof buffer - length, ".%03d ",
                  static_cast<int>(tv.tv_usec / 1000));
    return buffer;
}

std::string format(const char* format, va_list args) {
    char small[512];
    va_list retry;
    // The first vsnprintf uses up args, so a second pass needs its own copy; each return path must
    // end it.
    va_copy(retry, args);
    int length = std::vsnprintf(small, sizeof small, format, args);
    if (length < 0) {
        va_end(retry);
        return std::string("(unformattable log message) ") + format;
    }
    // The returned length leaves out the terminating zero: 511 characters still fit in the buffer,
    // 512 take the second pass.
    if (static_cast<std::size_t>(length) < sizeof small) {
        va_end(retry);
        return std::string(small, static_cast<std::size_t>(length));
    }
    std::string large(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(large.data(), large.size(), format, retry);
    va_end(retry);
    large.resize(static_cast<std::size_t>(length));
    return large;
}

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "DEBUG";
        case LogLevel::Info:
            return "INFO";
        case LogLevel::Message:
            return "MESSAGE";
        case LogLevel::Warning:
            return "WARNING";
        case LogLevel::Critical:
            return "CRITICAL";
        case LogLevel::Error:
            return "ERROR";
    }
    return "?";
}

std::string formatLogLine(const LogRecord& record) {
    if (record.level < LogLevel::Warning) return record.text;
    std::string out = record.domain;
    if (!out.empty()) out += '-';
    out += logLevelName(record.level);
    out += " **: ";
    out += record.text;
    return out;
}

void logLine(LogLevel level, const char* domain, const std::string& text) {
    LogRecord record{level, domain ? domain : "", text};
    // Drops every newline at the end, since the standard error path adds one itself; inner
    // newlines stay.
    while (!record.text.empty() && record.text.back() == '\n') {
        record.text.pop_back();
    }
    // Held through the sink call or the write, so lines from several threads do not mix. A sink
    // must therefore not log or call setLogSink itself: the mutex is not recursive.
    std::lock_guard<std::mutex> lock(logMutex());
    if (LogSink& sink = currentSink()) {
        sink(record);
        return;
    }
    std::string out = timeStamp() + formatLogLine(record) + "\n";
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
}

void logAt(LogLevel level, const char* domain, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = format(fmt, args);
    va_end(args);
    logLine(level, domain, text);
}

// Each function needs its own va_start, because a variadic function cannot pass its "..." on to
// logAt.
#define DRESSUP_LOG_AT(name, level)                       \
    void name(const char* domain, const char* fmt, ...) { \
        va_list args;                                     \
        va_start(args, fmt);                              \
        std::string text = format(fmt, args);             \
        va_end(args);                                     \
        logLine(level, domain, text);                     \
    }

DRESSUP_LOG_AT(logDebug, LogLevel::Debug)
DRESSUP_LOG_AT(logInfo, LogLevel::Info)
DRESSUP_LOG_AT(logMessage, LogLevel::Message)
DRESSUP_LOG_AT(logWarning, LogLevel::Warning)
DRESSUP_LOG_AT(logCritical, LogLevel::Critical)

#undef DRESSUP_LOG_AT

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(logMutex());
    // A moved-from std::function has no specified content, so the assignment that follows is what
    // settles the new state, empty or not.
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

ExpectedWarning::ExpectedWarning(const char* domain, const char* pattern) {
    std::lock_guard<std::mutex> lock(expectedMutex());
    // An invalid pattern throws std::regex_error here, at construction. A null domain is stored as
    // empty, just as logLine stores it, so the two match.
    expectedWarnings().push_back({domain ? domain : "", std::regex(pattern, std::regex::optimize)});
}

bool isExpectedLogLine(const LogRecord& record) {
    if (record.level < LogLevel::Warning) return true;
    if (record.level > LogLevel::Warning) return false;
    std::lock_guard<std::mutex> lock(expectedMutex());
    for (const Expected& expected : expectedWarnings()) {
        // The domain must be equal, not merely a prefix. In this regex grammar "." stops at a line
        // break, so "Missed target: .*" does not match a text with a newline inside.
        if (expected.domain == record.domain && std::regex_match(record.text, expected.pattern)) {
            return true;
        }
    }
    return false;
}

}  // namespace platform
