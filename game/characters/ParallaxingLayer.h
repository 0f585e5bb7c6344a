#pragma once

#include <memory>
#include <string>

#include "engine/nodes/Sprite.h"

namespace game {

// A face layer that leans toward the point the character looks at, by its own factor, and
// may turn back against the face's tilt, so the flat face seems to turn in depth.
class ParallaxingLayer : public engine::Sprite {
public:
    // An empty layer (a holder).
    static std::shared_ptr<ParallaxingLayer> create();
    // A layer drawn with the frame; an empty one when the frame is missing.
    static std::shared_ptr<ParallaxingLayer> createWithSpriteFrameName(const std::string& name);

    engine::Vec2 homePos() const { return homePos_; }
    // Stores the home and moves the layer there at once.
    void setHomePos(engine::Vec2 home);
    engine::Vec2 movementFactor() const { return movementFactor_; }
    void setMovementFactor(engine::Vec2 factor) { movementFactor_ = factor; }
    float rotationFactor() const { return rotationFactor_; }
    void setRotationFactor(float factor) { rotationFactor_ = factor; }

    // Leans toward `point` (relative to the head). At the rest point the layer sits a little
    // off its home, which is how the rig has always looked.
    void moveToPoint(engine::Vec2 point);
    // Turns against the face tilt so that only the factor's share of it shows.
    void rotateToRotation(float faceTilt);

private:
    engine::Vec2 homePos_;
    engine::Vec2 movementFactor_;
    float rotationFactor_ = 0;
};

}  // namespace game
