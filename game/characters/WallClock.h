#pragma once

#include <functional>

namespace game {

// Seconds for the characters' minimum gaps between reactions, idle actions, sounds and ear
// wags. Taken from the run loop's clock (the virtual clock in tests), which is monotonic: a
// changed system clock never holds a character back. Tests may set their own clock.
class WallClock {
public:
    static double now();
    // Replaces the clock; an empty function puts the run loop's back.
    static void setSource(std::function<double()> source);
};

}  // namespace game
