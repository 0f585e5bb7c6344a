#include "game/garments/UpperBodyPiece.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/nodes/Sprite.h"
#include "game/garments/GarmentDecoration.h"
#include "game/garments/GarmentMask.h"
#include "game/garments/PieceLayout.h"
#include "game/state/GameManager.h"
#include "platform/sound/SoundEngine.h"

namespace game {

using namespace piece_layout;

std::shared_ptr<UpperBodyPiece> UpperBodyPiece::initWithShapes(
    std::vector<std::string> shapes, std::shared_ptr<engine::Texture2D> pattern) {
    const auto& state = GameManager::sharedManager();
    auto piece = build<UpperBodyPiece>(std::move(shapes), 3, std::move(pattern), state.bodyShape,
                                       state.bodyScaleY);
    if (!piece) return nullptr;
    place(*piece, {{-2, 74}, 336, 22});
    piece->initCollisionMap();
    return piece;
}

}  // namespace game
