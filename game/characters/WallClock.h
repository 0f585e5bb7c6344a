#pragma once

namespace game {

// Seconds for the characters' minimum gaps between reactions, idle actions, sounds and ear
// wags. Taken from the run loop's clock (the virtual clock in tests, so gaps can be tested
// exactly), which is monotonic: a changed system clock never holds a character back.
class WallClock {
public:
    static double now();
};

}  // namespace game
