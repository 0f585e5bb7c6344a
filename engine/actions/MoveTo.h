#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/Geometry.h"

namespace engine {

// Moves the target to a position in its parent's space.
class MoveTo : public ActionInterval {
public:
    MoveTo(float duration, Vec2 position);
    static std::shared_ptr<MoveTo> create(float duration, Vec2 position);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    std::shared_ptr<Action> clone() const override;

private:
    Vec2 to_;
    Vec2 from_;
};

}  // namespace engine
