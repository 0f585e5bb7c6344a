#pragma once

#include <memory>

#include "game/garments/Garment.h"
#include "game/garments/GarmentCut.h"

namespace game {

class ArmPiece;

// Both sleeves, which have their own pattern; the figure holds each in a shoulder node.
class Arms : public Garment {
public:
    static std::shared_ptr<Arms> initWithPattern(std::shared_ptr<engine::Texture2D> pattern,
                                                 GarmentCut left, GarmentCut right);
    const std::shared_ptr<ArmPiece>& leftArm() const { return leftArm_; }
    const std::shared_ptr<ArmPiece>& rightArm() const { return rightArm_; }
    engine::Size leftArmSize() const;
    engine::Size rightArmSize() const;
    // False only when both sleeves show the bare arm.
    bool armsAreVisible() const;
    engine::Size garmentSize() const override;
    void renderToTexture(const engine::Texture2D& texture) override;

private:
    float gap() const;

    std::shared_ptr<ArmPiece> leftArm_, rightArm_;
};

}  // namespace game
