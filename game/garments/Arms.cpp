/*
 * Builds a left and a right sleeve over one shared pattern and lays their outlines side by side
 * when the garment is drawn into a texture. Size and drawing use the same gap on either side of
 * the centre, so they have to change together.
 */
#include "game/garments/Arms.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/textures/Texture2D.h"
#include "game/garments/ArmPiece.h"
#include "game/garments/GarmentMask.h"
#include "platform/log/Log.h"

namespace game {

std::shared_ptr<Arms> Arms::initWithPattern(std::shared_ptr<engine::Texture2D> pattern,
                                            GarmentCut left, GarmentCut right) {
    auto arms = std::make_shared<Arms>();
    arms->Garment::initWithPattern(pattern);
    arms->leftArm_ = ArmPiece::initWithCut(std::move(left), false, pattern);
    arms->rightArm_ = ArmPiece::initWithCut(std::move(right), true, pattern);
    // One failed sleeve fails the whole garment, so the accessors that dereference both can rely
    // on them.
    if (!arms->leftArm_ || !arms->rightArm_) {
        platform::logWarning("Game", "The shirt has no sleeves");
        return nullptr;
    }
    const float k = engine::idiomUnit();
    setTextureOffsets(*arms->leftArm_, {engine::isTablet() ? -26.f : -12.f, 2 * k});
    setTextureOffsets(*arms->rightArm_, {18 * k, 2 * k});
    // The left sleeve first: it wins a touch where both overlap.
    arms->addPiece(arms->leftArm_);
    arms->addPiece(arms->rightArm_);
    return arms;
}

engine::Size Arms::leftArmSize() const {
    return leftArm_->pieceSize();
}
engine::Size Arms::rightArmSize() const {
    return rightArm_->pieceSize();
}

bool Arms::armsAreVisible() const {
    // A sleeve counts as bare from the start of its hide animation, since the index changes there.
    return !(leftArm_->isBare() && rightArm_->isBare());
}

float Arms::gap() const {
    return engine::isTablet() ? 100.f : 50.f;
}

engine::Size Arms::garmentSize() const {
    const engine::Size l = leftArmSize(), r = rightArmSize();
    // Each sleeve is centred one gap from the middle. On a phone, two sleeves 60 wide give 60 +
    // 100 = 160, spanning 0 to 60 and 100 to 160.
    return {(l.width + r.width) / 2 + 2 * gap(), std::max(l.height, r.height)};
}

void Arms::renderToTexture(const engine::Texture2D& texture) {
    const engine::Size size = garmentSize();
    drawIntoCleared(texture, [&] {
        for (const auto& arm : {leftArm_, rightArm_}) {
            // Without this a bare sleeve would be drawn in cut 0, whose art stands in for the bare
            // index.
            if (arm->isBare()) continue;
            auto node = arm->fullSizeSpriteWithSize({arm->pieceSize().width, size.height});
            if (!node) continue;
            const float x = size.width / 2 + (arm == leftArm_ ? -gap() : gap());
            // Replaces the window-based position the sleeve gave its node with one inside this
            // texture.
            node->setAnchorPoint({0.5f, 1});
            node->setPosition({x, size.height});
            drawNode(*node, texture);
        }
    });
}

}  // namespace game
