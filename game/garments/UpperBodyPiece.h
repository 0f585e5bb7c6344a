#pragma once

#include "game/garments/GarmentPiece.h"

namespace game {

// The shirt body: its saved cut and length from the game state, placed on the figure's body.
class UpperBodyPiece : public GarmentPiece {
public:
    static std::shared_ptr<UpperBodyPiece> initWithShapes(
        std::vector<std::string> shapes, std::shared_ptr<engine::Texture2D> pattern);
};

}  // namespace game
