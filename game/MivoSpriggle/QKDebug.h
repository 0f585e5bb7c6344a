#pragma once

namespace game {

// The in-house library's debug log. Silent unless its switch is on, and nothing in the game
// turns it on; tests do, to read the lines.
class QKDebug {
public:
    static bool isEnabled();
    static void setEnabled(bool enabled);

    // Writes "MivoSpriggle.Native -> " and the formatted text to the log, when enabled.
    static void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
};

}  // namespace game
