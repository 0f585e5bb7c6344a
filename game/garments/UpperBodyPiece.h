#pragma once

#include "game/garments/GarmentCut.h"
#include "game/garments/GarmentPiece.h"

namespace game {

// The shirt body in the cut and length it is handed, placed on the figure's body.
class UpperBodyPiece : public GarmentPiece {
public:
    static std::shared_ptr<UpperBodyPiece> initWithCut(GarmentCut cut,
                                                       std::shared_ptr<engine::Texture2D> pattern);
};

}  // namespace game
