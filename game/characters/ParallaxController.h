#pragma once

#include <memory>
#include <vector>

#include "engine/nodes/Node.h"

namespace game {

class ParallaxingLayer;

// Moves every registered face layer together. Its own position is the parallax point the
// layers lean toward, relative to the head; (0, 0) is the rest point. Never drawn.
class ParallaxController : public engine::Node {
public:
    static constexpr int kMoveTag = 1;

    static std::shared_ptr<ParallaxController> create();
    ~ParallaxController() override;

    // Registers a layer; it also turns against the face tilt when its rotation factor is
    // already set, so kinds set factors first.
    void addLayer(std::shared_ptr<ParallaxingLayer> layer);
    const std::vector<std::shared_ptr<ParallaxingLayer>>& layers() const { return layers_; }
    const std::vector<std::shared_ptr<ParallaxingLayer>>& rotationLayers() const {
        return rotationLayers_;
    }
    float standardTime() const { return standardTime_; }

    void updateParallax(engine::Vec2 point);
    void updateRotation(float faceTilt);
    // An eased lean to `point` in `seconds`.
    void animateToPoint(engine::Vec2 point, float seconds);
    // A lean to `point`, a hold of `duration`, and a spring back to rest.
    void animateToPointForDuration(engine::Vec2 point, float duration);
    // Re-applies the position to the layers every frame (for a sway driven from outside).
    void scheduleUpdate();
    void animUpdate();
    void doneAnimating();
    void stopAnimation();
    void stopAllAnimations() { stopAnimation(); }
    bool isUpdating() const { return updating_; }

private:
    void finishAnimating();

    std::vector<std::shared_ptr<ParallaxingLayer>> layers_;
    std::vector<std::shared_ptr<ParallaxingLayer>> rotationLayers_;
    float standardTime_ = 0.5f;
    bool updating_ = false;
};

}  // namespace game
