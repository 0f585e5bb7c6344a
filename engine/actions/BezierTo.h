#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/Geometry.h"

namespace engine {

// Moves the target along a cubic Bezier curve from where it is, through two control points,
// to an end point, all in its parent's space.
class BezierTo : public ActionInterval {
public:
    BezierTo(float duration, Vec2 control1, Vec2 control2, Vec2 end);
    static std::shared_ptr<BezierTo> create(float duration, Vec2 control1, Vec2 control2, Vec2 end);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    std::shared_ptr<Action> clone() const override;

private:
    Vec2 control1_, control2_, end_;
    Vec2 from_;
};

}  // namespace engine
