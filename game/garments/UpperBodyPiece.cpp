/*
 * Builds the shirt body from a cut and a pattern, positions it on the figure, then has it prepare
 * its collision map.
 */
#include "game/garments/UpperBodyPiece.h"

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

std::shared_ptr<UpperBodyPiece> UpperBodyPiece::initWithCut(
    GarmentCut cut, std::shared_ptr<engine::Texture2D> pattern) {
    // Only cut.shapes is moved from; cut.shape and cut.scaleY are separate members and stay
    // readable in the same call.
    auto piece =
        build<UpperBodyPiece>(std::move(cut.shapes), 3, std::move(pattern), cut.shape, cut.scaleY);
    if (!piece) return nullptr;
    place(*piece, {{-2, 74}, 336, 22});
    piece->initCollisionMap();
    return piece;
}

}  // namespace game
