/*
 * Builds a shirt around its upper body piece, giving up with null when that cannot be built, and
 * takes its size from the same piece.
 */
#include "game/garments/Shirt.h"

#include "engine/Director.h"
#include "engine/textures/Texture2D.h"
#include "game/garments/GarmentMask.h"
#include "game/garments/UpperBodyPiece.h"
#include "platform/log/Log.h"

namespace game {

std::shared_ptr<Shirt> Shirt::initWithPattern(std::shared_ptr<engine::Texture2D> pattern,
                                              GarmentCut cut) {
    auto shirt = std::make_shared<Shirt>();
    shirt->Garment::initWithPattern(pattern);
    // The cut is moved from here, so nothing below may rely on its contents.
    shirt->upperBody_ = UpperBodyPiece::initWithCut(std::move(cut), pattern);
    if (!shirt->upperBody_) {
        platform::logWarning("Game", "The shirt has no body");
        return nullptr;
    }
    shirt->addPiece(shirt->upperBody_);
    setTextureOffsets(*shirt->upperBody_,
                      engine::isTablet() ? engine::Vec2(4, 0) : engine::Vec2(2, 2));
    return shirt;
}

engine::Size Shirt::garmentSize() const {
    // A shirt without a body reports a default-constructed size.
    return upperBody_ ? upperBody_->pieceSize() : engine::Size();
}

}  // namespace game
