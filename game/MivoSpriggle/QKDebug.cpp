/*
 * Formats printf-style debug lines and hands them to the platform log, behind one process-wide
 * switch that starts off and is read on each call.
 */
#include "game/MivoSpriggle/QKDebug.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/log/Log.h"

namespace game {

namespace {

std::atomic<bool>& debugSwitch() {
    static std::atomic<bool> enabled{false};
    return enabled;
}

}  // namespace

bool QKDebug::isEnabled() {
    return debugSwitch().load();
}

void QKDebug::setEnabled(bool enabled) {
    debugSwitch().store(enabled);
}

void QKDebug::log(const char* format, ...) {
    if (!isEnabled()) return;
    va_list args;
    va_start(args, format);
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // A negative length (a formatting error) leaves the text empty, and the prefix is logged
    // alone.
    std::string text(length > 0 ? std::size_t(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    platform::logLine(platform::LogLevel::Debug, "MivoSpriggle", "MivoSpriggle.Native -> " + text);
}

}  // namespace game
