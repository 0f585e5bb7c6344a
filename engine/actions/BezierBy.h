#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/Geometry.h"

namespace engine {

// Moves the target along a cubic Bezier curve whose control points and end point are offsets
// from where the target is when the action starts.
class BezierBy : public ActionInterval {
public:
    BezierBy(float duration, Vec2 control1, Vec2 control2, Vec2 end);
    static std::shared_ptr<BezierBy> create(float duration, Vec2 control1, Vec2 control2, Vec2 end);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    std::shared_ptr<Action> clone() const override;
    std::shared_ptr<FiniteTimeAction> reverse() const override;

    // The point at `t` of the cubic curve from `p0` through `c1` and `c2` to `p3`.
    static Vec2 pointAt(Vec2 p0, Vec2 c1, Vec2 c2, Vec2 p3, float t);

private:
    Vec2 control1_, control2_, end_;
    Vec2 from_;
};

}  // namespace engine
