#pragma once

#include <memory>
#include <vector>

#include "engine/nodes/Node.h"

namespace engine {
class LayerColor;
}

namespace game {

// The large white spinner shown while the game is busy with something the player asked for
// (a picked picture made into a fabric): twelve spokes around a centre, the brightest going
// round clockwise. It turns only while started.
class ActivityIndicator : public engine::Node {
public:
    static std::shared_ptr<ActivityIndicator> create();

    // Points across: the spokes lie inside this square.
    static constexpr float kSide = 37;
    static constexpr int kSpokes = 12;
    static constexpr float kSpokeWidth = 4;
    static constexpr float kSpokeLength = 10;
    // The faintest spoke's share of full white, far behind the leading one.
    static constexpr float kFaintest = 0.25f;
    // One turn of the brightest spoke, in seconds.
    static constexpr float kTurnTime = 1;

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // The spoke shown brightest.
    int leadingSpoke() const { return lead_; }

    void init();

private:
    static constexpr const char* kTurningKey = "activity";

    void showLead();

    std::vector<std::shared_ptr<engine::LayerColor>> spokes_;
    int lead_ = 0;
    bool animating_ = false;
};

}  // namespace game
