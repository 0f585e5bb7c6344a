#pragma once

#include <memory>
#include <string>

#include "engine/nodes/Sprite.h"

namespace game {

// A pupil that looks at points or follows a moving node, deflected from the middle of its eye
// by at most its travel distance.
class Pupil : public engine::Sprite {
public:
    static constexpr int kLookTag = 1;
    static constexpr int kFollowTimerTag = 2;

    // A pupil drawn with the frame, travelling 4 points (8 on tablets).
    static std::shared_ptr<Pupil> pupilWithCharacterName(const std::string& frameName);

    // Where the pupil goes, in its eye holder's space, to look at a world point.
    engine::Vec2 getEyePositionFromPosition(engine::Vec2 world) const;

    void lookAtPointDirectly(engine::Vec2 world);
    // A quick look that neither checks following nor changes busyness.
    void lookAtPointAnimated(engine::Vec2 world);
    // A look held for `duration`, then straight ahead; ignored while following.
    void lookAtPointAnimatedForDuration(engine::Vec2 world, double duration);
    void lookStraightForward();
    void startFollowObject(std::shared_ptr<engine::Node> node);
    void startFollowObjectForDuration(std::shared_ptr<engine::Node> node, float duration);
    void stopFollowObject();
    void updateFollowObject();

    engine::Vec2 homePos() const { return homePos_; }
    double maxTravelDistance() const { return maxTravelDistance_; }
    void setMaxTravelDistance(double d) { maxTravelDistance_ = d; }
    // Held owning: a followed node freed elsewhere never dangles here.
    const std::shared_ptr<engine::Node>& followObj() const { return followObj_; }
    bool isBusy() const { return isBusy_; }

private:
    engine::Vec2 homePos_;
    double maxTravelDistance_ = 4;
    std::shared_ptr<engine::Node> followObj_;
    bool isBusy_ = false;
};

}  // namespace game
