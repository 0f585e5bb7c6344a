#pragma once

#include <memory>

#include "game/characters/Head.h"

namespace game {

// The girl: long hair whose back part hangs on the figure behind the body and follows the
// head's breathing and neck.
class HeadGirl : public Head {
public:
    void initWithName(const std::string& name) override;
    // Also hangs the back hair on the figure; the head must already be on it, at its home.
    void postInit() override;
    void update() override;
    void addBackHair();
    void updateBackHairPosition();

    const std::shared_ptr<engine::Node>& backHairHolder() const { return backHairHolder_; }
    const std::shared_ptr<engine::Node>& backNeckHolder() const { return backNeckHolder_; }

private:
    std::shared_ptr<engine::Node> backHairHolder_;
    std::shared_ptr<engine::Node> backNeckHolder_;
};

}  // namespace game
