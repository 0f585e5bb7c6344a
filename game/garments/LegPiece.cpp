/*
 * Builds the leg piece and swaps its art between the normal and slim variants. Both swaps set the
 * under-shirt flag first and then reselect the current cut, because variantSuffix() reads that
 * flag.
 */
#include "game/garments/LegPiece.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/nodes/Sprite.h"
#include "game/garments/GarmentDecoration.h"
#include "game/garments/GarmentMask.h"
#include "game/garments/PieceLayout.h"
#include "platform/sound/SoundEngine.h"

namespace game {

using namespace piece_layout;

std::shared_ptr<LegPiece> LegPiece::initWithCut(GarmentCut cut,
                                                std::shared_ptr<engine::Texture2D> pattern) {
    auto piece =
        build<LegPiece>(std::move(cut.shapes), 34.5f, std::move(pattern), cut.shape, cut.scaleY);
    if (!piece) return nullptr;
    piece->isUnderShirt_ = false;
    // The stretch limits of 204 and 18 phone points become 408 and 36 on a tablet.
    place(*piece, {{-3.5f, -7}, 204, 18});
    piece->initCollisionMap();
    return piece;
}

void LegPiece::switchVariant() {
    // The clamp serves only this name lookup; the index itself is passed on unclamped. A name
    // found in slimShapes_ turns the animation off.
    const auto& name = shapes()[std::clamp(currentShape(), 0, int(shapes().size()) - 1)];
    const bool plain = std::find(slimShapes_.begin(), slimShapes_.end(), name) != slimShapes_.end();
    switchToShape(currentShape(), !plain);
}

void LegPiece::scaleToFit() {
    isUnderShirt_ = true;
    switchVariant();
}

void LegPiece::restoreScale() {
    isUnderShirt_ = false;
    switchVariant();
}

}  // namespace game
