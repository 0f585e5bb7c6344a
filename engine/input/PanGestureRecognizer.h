#pragma once

#include <deque>
#include <limits>

#include "engine/input/GestureRecognizer.h"

namespace engine {

// Begins once the fingers' centroid has moved further than the movement threshold from where
// they came down, with at least the minimum number of fingers and never more than the
// maximum. It ends, with no touches left, when its fingers lift.
class PanGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<PanGestureRecognizer> create() {
        return std::make_shared<PanGestureRecognizer>();
    }

    void setMinimumNumberOfTouches(std::size_t n) { minTouches_ = std::max<std::size_t>(1, n); }
    std::size_t minimumNumberOfTouches() const { return minTouches_; }
    void setMaximumNumberOfTouches(std::size_t n) { maxTouches_ = std::max<std::size_t>(1, n); }
    std::size_t maximumNumberOfTouches() const { return maxTouches_; }

    // View points (y down) from where the fingers came down; fingers joining or leaving do
    // not make it jump.
    Vec2 translation() const { return translation_; }
    // Later readings continue from `t`.
    void setTranslation(Vec2 t);
    // Points per second over the last tenth of a second of touch timestamps.
    Vec2 velocity() const { return velocity_; }

protected:
    bool wantsTouch(const Touch& touch) const override;
    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void resetGesture() override;

private:
    struct Sample {
        double time;
        Vec2 translation;
    };
    void rebase();
    void sample(double time);

    std::size_t minTouches_ = 1;
    std::size_t maxTouches_ = std::numeric_limits<std::size_t>::max();
    Vec2 anchor_;  // the centroid that reads as zero translation
    Vec2 translation_;
    Vec2 velocity_;
    std::deque<Sample> samples_;
};

}  // namespace engine
