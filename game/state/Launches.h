#pragma once

namespace game {

// The launch count the game keeps in its settings, raised at each start before the first scene
// is made: 1 during the first launch. The first launch is when the lessons, hints and tutorial
// pictures show; this is the one place that asks.
class Launches {
public:
    static constexpr const char* kCountKey = "number_of_launches";

    // Whether the game runs for the first time on this device (or has no settings to count in).
    static bool isFirst();
};

}  // namespace game
