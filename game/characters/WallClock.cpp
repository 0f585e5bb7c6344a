#include "game/characters/WallClock.h"

#include <chrono>

#include "platform/app/Services.h"
#include "platform/runloop/RunLoop.h"

namespace game {

double WallClock::now() {
    if (const auto* loop = platform::Services::current().runLoop) return loop->now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace game
