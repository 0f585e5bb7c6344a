#pragma once

#include <memory>
#include <vector>

#include "engine/base/Geometry.h"

namespace game {

class GarmentContainer;

// What the gesture router and the shelf items ask of the workbench's paged boards. Points are
// in engine space; translations in engine direction (y up), velocities in the recogniser's
// (y down). The dressing room has none.
class WorkSurface {
public:
    virtual ~WorkSurface() = default;

    // Its swipe buttons, hit exactly or nearby.
    virtual bool containsButtonAtPoint(engine::Vec2 point) const = 0;
    virtual bool containsButtonNearbyPoint(engine::Vec2 point) const = 0;
    virtual void gestureWillBeginAtPoint(engine::Vec2 point) = 0;
    virtual void tappedAtPoint(engine::Vec2 point) = 0;
    virtual void longPressEnded() = 0;
    virtual void dragWithTranslation(engine::Vec2 translation, engine::Vec2 velocity) = 0;
    virtual void dragEndedWithTranslation(engine::Vec2 translation, engine::Vec2 velocity) = 0;
    // The horizontal scale at which the current board shows its garment.
    virtual float currentBoardScale() const = 0;
    // The board showing, and every board in page order.
    virtual std::shared_ptr<GarmentContainer> currentBoard() const = 0;
    virtual const std::vector<std::shared_ptr<GarmentContainer>>& boards() const = 0;
};

}  // namespace game
