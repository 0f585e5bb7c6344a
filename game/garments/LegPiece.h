#pragma once

#include "game/garments/GarmentCut.h"
#include "game/garments/GarmentPiece.h"

namespace game {

// The pants or skirt. Under a long shirt the legs show the slim variant of their cut.
class LegPiece : public GarmentPiece {
public:
    static std::shared_ptr<LegPiece> initWithCut(GarmentCut cut,
                                                 std::shared_ptr<engine::Texture2D> pattern);

    // Goes under the shirt (slim) or back; cuts in slimShapes change without the squash.
    void scaleToFit();
    void restoreScale();
    bool isUnderShirt() const { return isUnderShirt_; }
    void setIsUnderShirt(bool under) { isUnderShirt_ = under; }
    const std::vector<std::string>& slimShapes() const { return slimShapes_; }

protected:
    std::string variantSuffix() const override { return isUnderShirt_ ? "_slim" : ""; }
    engine::Vec2 squashScale() const override { return {kPieceScale, 0.68598f}; }
    float hemAllowance() const override { return 30; }

private:
    void switchVariant();

    bool isUnderShirt_ = false;
    std::vector<std::string> slimShapes_{"pants_tight", "pants_ruffEdges", "skirt_tulip",
                                         "skirt_ruffledEnd"};
};

}  // namespace game
