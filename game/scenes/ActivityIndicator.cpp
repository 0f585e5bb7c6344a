/*
 * Builds a ring of white spokes once and animates it by changing their opacity, not by turning
 * nodes. A scheduled step moves lead_ on by one and showLead repaints every spoke from it.
 */
#include "game/scenes/ActivityIndicator.h"

#include "engine/nodes/LayerColor.h"

namespace game {

std::shared_ptr<ActivityIndicator> ActivityIndicator::create() {
    auto indicator = std::make_shared<ActivityIndicator>();
    indicator->init();
    return indicator;
}

void ActivityIndicator::init() {
    setContentSize({kSide, kSide});
    setAnchorPoint({0.5f, 0.5f});
    for (int i = 0; i < kSpokes; ++i) {
        // Each spoke hangs from an arm turned about the centre, clockwise from the top.
        auto arm = engine::Node::create();
        arm->setPosition({kSide / 2, kSide / 2});
        arm->setRotation(360.0f * float(i) / kSpokes);
        auto spoke = engine::LayerColor::create({255, 255, 255, 255}, {kSpokeWidth, kSpokeLength});
        spoke->setIgnoreAnchorPointForPosition(true);
        // The position is the spoke's lower left corner: it spans -2 to 2 across and 8.5 to 18.5
        // out from the centre.
        spoke->setPosition({-kSpokeWidth / 2, kSide / 2 - kSpokeLength});
        arm->addChild(spoke);
        addChild(arm);
        spokes_.push_back(spoke);
    }
    showLead();
}

void ActivityIndicator::startAnimating() {
    if (animating_) return;
    animating_ = true;
    schedule(
        kTurningKey,
        [this](float) {
            // Stopping leaves lead_ alone, so a restart goes on from the same spoke.
            lead_ = (lead_ + 1) % kSpokes;
            showLead();
        },
        kTurnTime / kSpokes);
}

void ActivityIndicator::stopAnimating() {
    if (!animating_) return;
    animating_ = false;
    unschedule(kTurningKey);
}

void ActivityIndicator::showLead() {
    for (int i = 0; i < kSpokes; ++i) {
        // How many steps spoke i trails the leading one.
        const int behind = (lead_ - i + kSpokes) % kSpokes;
        // The leader gets 1 and the spoke 11 steps behind gets 0.25, which rounds to opacity 64.
        const float share = 1 - (1 - kFaintest) * float(behind) / (kSpokes - 1);
        spokes_[std::size_t(i)]->setOpacity(std::uint8_t(255 * share + 0.5f));
    }
}

}  // namespace game
