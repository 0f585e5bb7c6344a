#pragma once

#include <map>

#include "engine/input/GestureRecognizer.h"

namespace engine {

// Fingers held still (within the allowable movement) for the minimum press duration. It
// begins then, reports every later move as a change and ends when a finger lifts.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<LongPressGestureRecognizer> create() {
        return std::make_shared<LongPressGestureRecognizer>();
    }

    void setMinimumPressDuration(double seconds) { duration_ = std::max(0.0, seconds); }
    double minimumPressDuration() const { return duration_; }
    void setAllowableMovement(float points) { allowableMovement_ = std::max(0.f, points); }
    float allowableMovement() const { return allowableMovement_; }
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = std::max(1, touches); }
    int numberOfTouchesRequired() const { return touchesRequired_; }

protected:
    bool wantsTouch(const Touch& touch) const override;
    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void resetGesture() override;

private:
    // The timer may run late; a touch whose timestamp shows the time is up counts as well.
    bool pressedLongEnough(double now) const;
    void pressed();

    double duration_ = 0.5;
    float allowableMovement_ = kGestureMovementThreshold;
    int touchesRequired_ = 1;
    std::map<int, Vec2> starts_;
    bool timing_ = false;
    double pressStart_ = 0;
};

}  // namespace engine
