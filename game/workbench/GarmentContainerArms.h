#pragma once

#include <memory>
#include <string>

#include "game/workbench/GarmentContainer.h"

namespace game {

// The sleeves' board: both sleeves side by side under one shading node, a bare sleeve hidden.
class GarmentContainerArms : public GarmentContainer {
public:
    // Horizontal distance of each sleeve from the board's middle (phone points).
    static constexpr float kSleeveOffset = 50;

    static std::shared_ptr<GarmentContainerArms> create(
        std::shared_ptr<engine::Texture2D> oldPatternTexture,
        std::shared_ptr<engine::Texture2D> outline, float coveredUpTo = 0);

    // On either sleeve's rectangle, shown or bare.
    bool collisionWithShadow(engine::Vec2 worldPoint) const override;

    const std::shared_ptr<engine::Node>& shadowContainerLeft() const { return shadowLeft_; }
    const std::shared_ptr<engine::Node>& shadowContainerRight() const { return shadowRight_; }

    // One sleeve's shading.
    std::shared_ptr<engine::Node> createArmShadowWithName(const std::string& name, double scale,
                                                          engine::Size size, bool flipX);

protected:
    void createShadows() override;

private:
    std::shared_ptr<engine::Node> shadowLeft_;
    std::shared_ptr<engine::Node> shadowRight_;
};

}  // namespace game
