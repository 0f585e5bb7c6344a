#pragma once

#include <functional>
#include <string>

namespace platform {

// How much a line matters, from the least (GLib's levels): a debug line tells what the game
// did, for whoever follows one run; info, what it chose not to do (a way on pressed before
// it is ready); a message, what every run should show; a warning, a fault the game works
// around (art that is missing, a file it cannot read); critical, a fault it cannot work
// around; error, a fault after which it cannot go on. Warning or worse fails a test run,
// unless the warning is an expected one (see ExpectedWarning).
enum class LogLevel { Debug, Info, Message, Warning, Critical, Error };

// "DEBUG", "INFO", "MESSAGE", "WARNING", "CRITICAL" or "ERROR".
const char* logLevelName(LogLevel level);

// One line as a sink receives it. It reads as its text, so a sink that takes a string
// (most tests' do) receives the text alone.
struct LogRecord {
    LogLevel level = LogLevel::Warning;
    std::string domain;  // the part of the game that wrote it, e.g. "Engine"; may be empty
    std::string text;    // without a trailing newline

    operator const std::string&() const { return text; }
};

// The game's ways to write a log line, each with its level and its domain (the game's layer:
// "Engine", "Game", "Host" or "Platform", or a part of one, e.g. "Workbench").
void logLine(LogLevel level, const char* domain, const std::string& line);
void logAt(LogLevel level, const char* domain, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void logDebug(const char* domain, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logInfo(const char* domain, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logMessage(const char* domain, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logWarning(const char* domain, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logCritical(const char* domain, const char* format, ...) __attribute__((format(printf, 2, 3)));

using LogSink = std::function<void(const LogRecord& record)>;

// Installs a sink that receives every line, of every level, instead of standard error;
// returns the previous one. An empty sink restores standard error.
//
// Without a sink, every line goes to standard error with a time stamp (the window's tests and
// the window road read the news there), shaped by formatLogLine.
LogSink setLogSink(LogSink sink);

// How standard error shows a line: "Domain-LEVEL **: text" for a warning or worse, as GLib
// does ("LEVEL **: text" without a domain); the text alone for anything less.
std::string formatLogLine(const LogRecord& record);

// A warning that a child's play may rightly bring about, kept beside the code that logs it
// as a static object of that file:
//
//     const platform::ExpectedWarning kNoBoardWarning{"Workbench", "Missed target: .*"};
//
// `pattern` is a regular expression the whole text must match. The monkey and the roads
// fail a run on any other warning or worse.
class ExpectedWarning {
public:
    ExpectedWarning(const char* domain, const char* pattern);
};

// Whether a run is right to log this line: anything under a warning, and the expected
// warnings (never a critical or an error).
bool isExpectedLogLine(const LogRecord& record);

}  // namespace platform
