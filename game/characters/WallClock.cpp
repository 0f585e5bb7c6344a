/*
 * Gives the time in seconds from the first clock it finds: the one set by setSource, the current
 * run loop's, or the steady clock.
 */
#include "game/characters/WallClock.h"

#include <chrono>

#include "platform/app/Services.h"
#include "platform/runloop/RunLoop.h"

namespace game {

namespace {
std::function<double()>& source() {
    // Built on first use, so it is ready however early it is called.
    static std::function<double()> fn;
    return fn;
}
}  // namespace

void WallClock::setSource(std::function<double()> fn) {
    source() = std::move(fn);
}

double WallClock::now() {
    if (const auto& fn = source()) return fn();
    if (const auto* loop = platform::Services::current().runLoop) return loop->now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace game
