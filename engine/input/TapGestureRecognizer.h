#pragma once

#include <map>

#include "engine/input/GestureRecognizer.h"

namespace engine {

// Recognised once, when the fingers of the last required tap lift, none having wandered
// further than the movement threshold. Taps after the first must start within
// kMaximumTapInterval of the previous lift.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kMaximumTapInterval = 0.35;

    static std::shared_ptr<TapGestureRecognizer> create() {
        return std::make_shared<TapGestureRecognizer>();
    }

    void setNumberOfTapsRequired(int taps) { tapsRequired_ = std::max(1, taps); }
    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = std::max(1, touches); }
    int numberOfTouchesRequired() const { return touchesRequired_; }

protected:
    bool isDiscrete() const override { return true; }
    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void resetGesture() override;
    bool awaitingMoreTouches() const override { return taps_ > 0; }

private:
    int tapsRequired_ = 1;
    int touchesRequired_ = 1;
    int taps_ = 0;                 // taps completed so far
    std::size_t mostTouches_ = 0;  // fingers down together during the current tap
    std::map<int, Vec2> starts_;
    std::vector<Touch> lifted_;  // the current tap's fingers in the order they came down
    double lastLift_ = 0;
};

}  // namespace engine
