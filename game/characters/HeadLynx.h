#pragma once

#include <memory>
#include <string>

#include "game/characters/Head.h"

namespace game {

// The lynx: ears that flick at random, and still under the hats that cover them.
class HeadLynx : public Head {
public:
    void initWithName(const std::string& name) override;
    // A first part may also flick an ear, ignoring the gap between flicks.
    void playAnimation(const std::shared_ptr<FaceAnimationData>& record) override;

    // A flick of one ear, at most once per gap unless forced, never while hidden.
    void wagEars(bool forced);
    void hideEars();
    void showEars();
    // Hats that cover the ears stop the flicks; any other hat allows them.
    void checkEarsWithAccessoryName(const std::string& itemName);

    const std::shared_ptr<ParallaxingLayer>& earL() const { return earL_; }
    const std::shared_ptr<ParallaxingLayer>& earR() const { return earR_; }
    bool animateEars() const { return animateEars_; }
    double timeOfLastEarAnimation() const { return timeOfLastEarAnimation_; }

private:
    std::shared_ptr<ParallaxingLayer> earL_, earR_;
    double timeOfLastEarAnimation_ = 0;
    double minTimeBetweenEarAnimations_ = 7.7;
    bool animateEars_ = true;
};

}  // namespace game
