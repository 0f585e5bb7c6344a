#pragma once

#include "game/garments/GarmentCut.h"
#include "game/garments/GarmentPiece.h"

namespace game {

// One sleeve. Its cut cycle ends in the bare arm, reached with a hide animation and left with
// a show animation; the left sleeve is drawn mirrored.
class ArmPiece : public GarmentPiece {
public:
    static std::shared_ptr<ArmPiece> initWithCut(GarmentCut cut, bool rightArm,
                                                 std::shared_ptr<engine::Texture2D> pattern);

    void animateToNextShape() override;
    void animateToEmptyShape();
    void animateToFirstShape();
    void stretchByDistance(float distance) override;
    void stretchEnded() override;
    bool containsPoint(engine::Vec2 point) const override;
    std::shared_ptr<engine::Node> fullSizeSpriteWithSize(engine::Size size) override;

    bool isRight() const { return isRight_; }
    bool isHidingOrShowingArm() const { return isHidingOrShowingArm_; }
    bool isBare() const { return currentShape() == int(shapes().size()); }

protected:
    float partOverlap() const override { return 1; }

private:
    bool isRight_ = false;
    bool isHidingOrShowingArm_ = false;
    int hideShowCalls_ = 0;
};

}  // namespace game
