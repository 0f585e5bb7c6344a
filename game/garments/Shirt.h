#pragma once

#include <memory>

#include "game/garments/Garment.h"
#include "game/garments/GarmentCut.h"

namespace game {

class UpperBodyPiece;

// The shirt body as a garment; the figure holds its piece in its body container.
class Shirt : public Garment {
public:
    static std::shared_ptr<Shirt> initWithPattern(std::shared_ptr<engine::Texture2D> pattern,
                                                  GarmentCut cut);
    const std::shared_ptr<UpperBodyPiece>& upperBody() const { return upperBody_; }
    engine::Size garmentSize() const override;

private:
    std::shared_ptr<UpperBodyPiece> upperBody_;
};

}  // namespace game
