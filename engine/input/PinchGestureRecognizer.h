#pragma once

#include "engine/input/GestureRecognizer.h"

namespace engine {

// Two fingers moving apart or together. It begins once their distance has changed by more
// than the movement threshold; a finger that lifts leaves the scale where it was and the
// gesture goes on reporting changes with the other one until that lifts too.
class PinchGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<PinchGestureRecognizer> create() {
        return std::make_shared<PinchGestureRecognizer>();
    }

    // The fingers' distance now over their distance at the start (1 when the gesture starts).
    float scale() const { return scale_; }
    // Later readings continue from `scale` (the game puts back 1 after applying each step).
    void setScale(float scale);

protected:
    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void resetGesture() override;

private:
    float spread() const;
    void rebase();

    float scale_ = 1;
    float baseScale_ = 1;
    float baseSpread_ = 0;  // 0 while fewer than two fingers are down
};

}  // namespace engine
