/*
 * Builds the sleeves' variant of the cutting board, with two shading stacks under one parent node.
 * The base init does the rest of the work and calls createShadows here through virtual dispatch,
 * once the outline and the pattern sprite exist. The parent node carries the display scale and the
 * position, so the sleeves are laid out in unscaled garment points, and hit tests go through each
 * sleeve's own space.
 */
#include "game/workbench/GarmentContainerArms.h"

#include "engine/Director.h"
#include "game/state/GameManager.h"
#include "game/workbench/OldPattern.h"

namespace game {

std::shared_ptr<GarmentContainerArms> GarmentContainerArms::create(
    std::shared_ptr<engine::Texture2D> oldPatternTexture,
    std::shared_ptr<engine::Texture2D> outline, float coveredUpTo) {
    auto board = std::make_shared<GarmentContainerArms>();
    // The type name makes the base init take the arms' size from the game state for the outline.
    board->initWithOldPatternTexture(std::move(oldPatternTexture), std::move(outline), kShirtArms,
                                     coveredUpTo);
    return board;
}

std::shared_ptr<engine::Node> GarmentContainerArms::createArmShadowWithName(const std::string& name,
                                                                            double scale,
                                                                            engine::Size size,
                                                                            bool flipX) {
    return stackShadowPieces(name, "", static_cast<float>(scale), size, flipX);
}

// Both sheets are loaded before any piece is made, as the pieces are looked up by frame name.
// shape_ holds the left sleeve's name only.
void GarmentContainerArms::createShadows() {
    const auto& state = GameManager::sharedManager();
    shape_ = state.leftArmShapeName;
    loadShadowSheet(state.leftArmShapeName + "_shadows.plist");
    loadShadowSheet(state.rightArmShapeName + "_shadows.plist");

    const float u = engine::idiomUnit();
    const engine::Size arms = state.armsSize;

    shadowContainer_ = engine::Node::create();
    shadowContainer_->setScale(scaleFactor());
    shadowLeft_ = createArmShadowWithName(state.leftArmShapeName, state.leftArmScaleY,
                                          state.leftArmSize, true);
    // Both sleeves hang from the top edge at equal distances from the middle: with arms 300 wide
    // and a unit of 1, they are centred at x 100 and x 200.
    shadowLeft_->setPosition({arms.width / 2 - kSleeveOffset * u, arms.height});
    shadowRight_ = createArmShadowWithName(state.rightArmShapeName, state.rightArmScaleY,
                                           state.rightArmSize, false);
    shadowRight_->setPosition({arms.width / 2 + kSleeveOffset * u, arms.height});
    shadowContainer_->addChild(shadowLeft_);
    shadowContainer_->addChild(shadowRight_);
    // A hidden sleeve keeps its node and its size, which is why collisionWithShadow can still hit
    // it.
    shadowLeft_->setVisible(state.leftArmIsVisible);
    shadowRight_->setVisible(state.rightArmIsVisible);

    // The base init copies this size and anchor to the decoration nodes after createShadows
    // returns, so they must be set here.
    shadowContainer_->setContentSize(arms);
    shadowContainer_->setAnchorPoint({0.5f, 1});
    shadowContainer_->setPosition({contentSize().width / 2, oldPattern()->position().y});
    addChild(shadowContainer_, kOutlineZ);
}

bool GarmentContainerArms::collisionWithShadow(engine::Vec2 worldPoint) const {
    for (const auto& sleeve : {shadowLeft_, shadowRight_}) {
        // The sleeves are null until createShadows has run; a point then hits nothing.
        if (!sleeve) continue;
        const engine::Vec2 p = sleeve->convertToNodeSpace(worldPoint);
        const engine::Size size = sleeve->contentSize();
        const engine::Rect box(0, 0, size.width * sleeve->scaleX(), size.height * sleeve->scaleY());
        if (box.containsPoint(p)) return true;
    }
    return false;
}

}  // namespace game
