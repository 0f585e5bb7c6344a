#pragma once

#include "engine/input/GestureRecognizer.h"

namespace engine {

// Two fingers turning about each other. It begins once a finger has travelled the movement
// threshold along the turn; like a pinch, it holds its value when one finger lifts.
class RotationGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<RotationGestureRecognizer> create() {
        return std::make_shared<RotationGestureRecognizer>();
    }

    // Radians since the start, clockwise on screen positive; turns past half a circle add up.
    float rotation() const { return rotation_; }
    // Later readings continue from `radians` (the game puts back 0 after applying each step).
    void setRotation(float radians) { rotation_ = radians; }

protected:
    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void resetGesture() override;

private:
    void rebase();

    float rotation_ = 0;
    float turned_ = 0;  // since the fingers came down, for the threshold
    float lastAngle_ = 0;
    bool paired_ = false;  // two fingers down, lastAngle_ valid
};

}  // namespace engine
