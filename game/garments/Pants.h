#pragma once

#include <memory>

#include "game/garments/Garment.h"
#include "game/garments/GarmentCut.h"

namespace game {

class LegPiece;

// The pants or skirt; the legs piece is its child.
class Pants : public Garment {
public:
    static std::shared_ptr<Pants> initWithPattern(std::shared_ptr<engine::Texture2D> pattern,
                                                  GarmentCut cut);
    const std::shared_ptr<LegPiece>& legs() const { return legs_; }
    void shrinkLegsToFit();
    void restoreLegs();
    engine::Size garmentSize() const override;

private:
    std::shared_ptr<LegPiece> legs_;
};

}  // namespace game
