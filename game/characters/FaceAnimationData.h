#pragma once

#include <memory>
#include <string>

#include "engine/base/Geometry.h"

namespace game {

class ShakeAnim;

// One play of a face animation record, with device-scaled values, its own random hold and
// fresh shakes; built by the head for every play.
struct FaceAnimationData {
    bool isTwoPartAnimation = false;
    std::string animationName;     // frame animation of the first part
    std::string outAnimationName;  // of the second part; empty for a one-part record
    float midDelay = 0;
    engine::Vec2 eyePosition;  // a world point built from the head's position
    engine::Vec2 facePosition;
    engine::Vec2 neckPosition;
    float faceRotation = 0;
    bool hasPlayedFirstAnimation = false;
    bool hasStartedSecondAimation = false;
    std::shared_ptr<ShakeAnim> shakeAnim;  // the neck
    std::shared_ptr<ShakeAnim> moveAnim;   // the parallax point
    bool donePlayongAnimations = false;
    float soundDelay = 0;
    std::string name;  // as asked for; names the voice sound
};

}  // namespace game
