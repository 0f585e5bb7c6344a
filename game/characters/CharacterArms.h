#pragma once

#include <memory>

namespace engine {
class Action;
class Node;
}  // namespace engine

namespace game {

// Now and then rocks the figure's arms about their shoulders a few times and lets them come
// to rest; a bag worn on the left arm turns with it.
class CharacterArms : public std::enable_shared_from_this<CharacterArms> {
public:
    static constexpr int kSwingTag = 2031;

    static std::shared_ptr<CharacterArms> initWithLeftArm(std::shared_ptr<engine::Node> leftArm,
                                                          std::shared_ptr<engine::Node> rightArm,
                                                          std::shared_ptr<engine::Node> bagHolder);

    // Maybe start small swings (each arm with 40 % chance).
    void animate();
    // Maybe start large swings (60 %), for photos.
    void animateMore();
    // A new swing with fresh random size, speed and count.
    std::shared_ptr<engine::Action> getSwingAnim();
    std::shared_ptr<engine::Action> getSwingAnimMore();

    bool isAnimating() const { return isAnimating_; }

private:
    void start(float threshold, bool large);
    std::shared_ptr<engine::Action> swing(float angle, float duration, unsigned times);
    bool anySwingRunning() const;

    std::shared_ptr<engine::Node> leftArm_, rightArm_, bagHolder_;
    bool isAnimating_ = false;
};

}  // namespace game
