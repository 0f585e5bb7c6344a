#pragma once

#include <glib.h>

#include <chrono>
#include <thread>

namespace testsupport {

// Runs the default main context, as a window's tests need it (events, idles, timers), until
// `done` answers true or `seconds` of real time have passed; whether `done` came.
template <typename Done>
bool spinUntil(Done done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Runs the default main context for `seconds` of real time.
inline void spin(double seconds) {
    spinUntil([] { return false; }, seconds);
}

}  // namespace testsupport
