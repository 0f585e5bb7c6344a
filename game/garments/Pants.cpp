/*
 * Builds pants around a single leg piece and forwards slimming, restoring and size queries to it,
 * each tolerating absent legs.
 */
#include "game/garments/Pants.h"

#include "engine/Director.h"
#include "engine/textures/Texture2D.h"
#include "game/garments/GarmentMask.h"
#include "game/garments/LegPiece.h"
#include "platform/log/Log.h"

namespace game {

std::shared_ptr<Pants> Pants::initWithPattern(std::shared_ptr<engine::Texture2D> pattern,
                                              GarmentCut cut) {
    auto pants = std::make_shared<Pants>();
    // The base call is qualified because the static two-argument function of the same name hides
    // it in this class.
    pants->Garment::initWithPattern(pattern);
    pants->legs_ = LegPiece::initWithCut(std::move(cut), pattern);
    // A failed leg build gives the caller null instead of pants without legs.
    if (!pants->legs_) {
        platform::logWarning("Game", "The pants have no legs");
        return nullptr;
    }
    setTextureOffsets(*pants->legs_,
                      engine::isTablet() ? engine::Vec2(8, -160) : engine::Vec2(4, -80));
    pants->addChild(pants->legs_);
    pants->addPiece(pants->legs_);
    return pants;
}

void Pants::shrinkLegsToFit() {
    if (legs_) legs_->scaleToFit();
}

void Pants::restoreLegs() {
    if (legs_) legs_->restoreScale();
}

engine::Size Pants::garmentSize() const {
    return legs_ ? legs_->pieceSize() : engine::Size();
}

}  // namespace game
