/*
 * Shows a newcomer how garments are changed by running a single list of timed steps as an action
 * on the room. Each step calls a small method here that moves the hand, alters a garment or gives
 * back part of the room. The early steps work on the hand and the figure; the late ones undo,
 * piece by piece, what the room's prepareFirstVisit hid, shifted and disabled. started_ lets the
 * sequence run once per object, and finished_ marks both of its ends, the last step and cancel().
 */
#include "game/scenes/DressingRoomHints.h"

#include <functional>
#include <utility>
#include <vector>

#include "engine/Director.h"
#include "engine/actions/Actions.h"
#include "engine/input/GestureRecognizer.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "game/characters/Character.h"
#include "game/characters/Head.h"
#include "game/garments/ArmPiece.h"
#include "game/garments/Arms.h"
#include "game/garments/GarmentMask.h"
#include "game/garments/LegPiece.h"
#include "game/garments/Pants.h"
#include "game/garments/Shirt.h"
#include "game/garments/UpperBodyPiece.h"
#include "game/render/QKGeometryUtils.h"
#include "game/scenes/DressingRoomLayer.h"
#include "game/scenes/TimedSteps.h"
#include "game/shelves/Shelf.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundEngine.h"

namespace game {

namespace {

// The first tag finds the sequence on the room, the second the scale and move actions on the
// shirt's parts, so cancel() can stop these without touching other actions on the same nodes.
constexpr int kSequenceTag = 4105;
constexpr int kStretchTag = 4106;
constexpr int kHandZ = 10000;
constexpr float kHandRotation = -45;
// Longer than the widest gap between two followHand() calls (2.4 s, from 1.6 to 4.0), so the gaze
// is asked for again before it runs out. fadeHandAway() ends the last one early.
constexpr float kFollowSeconds = 5.0f;
constexpr float kPressDistance = 3;
// Times idiomUnit() this must equal the shift in the room's prepareFirstVisit (200 on phones, 400
// on tablets), or the boxes come to rest beside their places.
constexpr float kBoxShift = 200;
// Counted from the start of a stretch, not its end. The last stretch runs from 3.2 to 3.6 s, so
// its check at 3.7 s sees the final length.
constexpr double kPantsCheckDelay = 0.5;
constexpr float kGarmentLift = 32;

void setOpacityDeep(engine::Node& node, std::uint8_t opacity) {
    node.setOpacity(opacity);
    for (const auto& child : node.children()) setOpacityDeep(*child, opacity);
}

}  // namespace

DressingRoomHints::DressingRoomHints(DressingRoomLayer& room) : room_(room) {}

DressingRoomHints::~DressingRoomHints() = default;

// The lift is added before the scaling, so it doubles on tablets with the rest. Shirt gives (25,
// -50 + 32) = (25, -18) from the centre on a phone and (50, -36) on a tablet.
engine::Vec2 DressingRoomHints::handPosition(Spot spot) {
    engine::Vec2 offset;
    switch (spot) {
        case Spot::Start:
            offset = {290, -80};
            break;
        case Spot::Shirt:
            offset = {25, -50};
            break;
        case Spot::RightSleeve:
            offset = {73, -25};
            break;
        case Spot::LeftSleeve:
            offset = {-43, -25};
            break;
        case Spot::Pants:
            offset = {-10, -160};
            break;
        case Spot::ShirtAgain:
            offset = {14, -30};
            break;
    }
    // Our figure wears its garments higher than these offsets were laid out for: without the
    // lift the fingertip presses below the shirt's hem and on the wrists.
    if (spot != Spot::Start) offset.y += kGarmentLift;
    return QKGeometryUtils::centerOfScreen() + offset * engine::idiomUnit();
}

void DressingRoomHints::start() {
    // started_ is not reset, so a cancelled demonstration cannot be started again on the same
    // object.
    if (started_) return;
    started_ = true;
    const float k = engine::idiomUnit();

    hand_ = engine::Sprite::createWithSpriteFrameName("hand.png");
    if (!hand_) {
        platform::logWarning("Game",
                             "Dressing room: frame hand.png missing; the hand is not drawn");
        // An empty sprite stands in for missing art, so the later steps can use hand_ and click_
        // without null checks and the sequence keeps its timing.
        hand_ = engine::Sprite::create();
    }
    hand_->setRotation(kHandRotation);
    hand_->setPosition(handPosition(Spot::Start));
    click_ = engine::Sprite::createWithSpriteFrameName("blink.png");
    if (!click_) {
        platform::logWarning("Game",
                             "Dressing room: frame blink.png missing; the press mark is not drawn");
        click_ = engine::Sprite::create();
    }
    // The mark is a child of the hand: this position is in the hand's own space, and the mark
    // moves, turns and goes away with it.
    click_->setPosition(engine::Vec2{24, 48} * k);
    click_->setOpacity(0);
    hand_->addChild(click_);
    room_.addChild(hand_, kHandZ);

    // The steps below capture these raw pointers, so the figure must keep the same pieces until
    // the sequence has ended or been cancelled. Null ones are allowed: their steps then run
    // without a garment.
    Character* figure = room_.character().get();
    GarmentPiece* body = figure && figure->shirt() ? figure->shirt()->upperBody().get() : nullptr;
    GarmentPiece* rightSleeve =
        figure && figure->arms() ? figure->arms()->rightArm().get() : nullptr;
    GarmentPiece* leftSleeve = figure && figure->arms() ? figure->arms()->leftArm().get() : nullptr;
    GarmentPiece* legs = figure && figure->pants() ? figure->pants()->legs().get() : nullptr;
    auto stretch = [this, body](float scale, float seconds) {
        if (body) stretchGarment(*body, scale, seconds, 0);
    };

    // Each tap has the same rhythm. For the right sleeve the glide starts at 4.0 and takes 0.5 s,
    // the press starts at 5.0, the mark shows and the cut changes at 5.2, and the hand lifts at
    // 5.4.
    const std::vector<TimedSteps::Step> steps = {
        {0.0f, [this] { glideTo(Spot::Shirt, 0.8f); }},
        {kPressShirt, [this] { pressHandDown(); }},
        {kFirstStretch,
         [this, stretch] {
             // The three stretches join without a gap: 1.6 + 1.2 = 2.8, then 3.2, then 3.6, which
             // is kShirtFree. Each one measures from the hem's present place, so overlapping them
             // would put the hand off the hem.
             followHand();
             platform::SoundEngine::shared().playEffect("detail_cloth.caf", 1.0f, 0.0f, 1.0f);
             stretch(kStretchScales[0], 1.2f);
         }},
        {2.8f, [stretch] { stretch(kStretchScales[1], 0.4f); }},
        {3.2f, [stretch] { stretch(kStretchScales[2], 0.4f); }},
        {kShirtFree,
         [this, body] {
             // Takes back the lock set in prepareFirstVisit. The figure's recognisers stay off
             // until fadeHandAway(), so touches still do not reach the figure through them.
             if (body) body->setInteractionDisabled(false);
             liftHand();
         }},
        {4.0f,
         [this] {
             followHand();
             glideTo(Spot::RightSleeve, 0.5f);
         }},
        {5.0f, [this] { pressHandDown(); }},
        {kRightSleeveTap, [this, rightSleeve] { changeCut(rightSleeve); }},
        {5.4f, [this] { liftHand(); }},
        {6.1f,
         [this] {
             followHand();
             glideTo(Spot::LeftSleeve, 0.5f);
         }},
        {7.1f, [this] { pressHandDown(); }},
        {kLeftSleeveTap, [this, leftSleeve] { changeCut(leftSleeve); }},
        {7.5f, [this] { liftHand(); }},
        {8.2f,
         [this] {
             followHand();
             glideTo(Spot::Pants, 0.5f);
         }},
        {9.2f, [this] { pressHandDown(); }},
        {kPantsTap,
         [this, legs] {
             // The legs' cut and the shirt's both bear on whether the shirt covers the pants, so
             // these two tap steps ask for a fit and the sleeve steps do not.
             changeCut(legs);
             room_.checkIfPantsShouldShrink();
         }},
        {9.6f, [this] { liftHand(); }},
        {10.3f,
         [this] {
             followHand();
             glideTo(Spot::ShirtAgain, 0.5f);
         }},
        {11.3f, [this] { pressHandDown(); }},
        {kShirtTap,
         [this, figure, body] {
             // On a first visit the room skips its usual permission to react when it enters, so
             // the figure gets it here, before its first reaction.
             if (figure) {
                 figure->setIsAllowedToReact(true);
                 if (auto& head = figure->head()) {
                     head->playAnimationWithName(head->getPositiveReactionAnimation());
                 }
             }
             changeCut(body);
             room_.checkIfPantsShouldShrink();
         }},
        {11.7f, [this] { liftHand(); }},
        {kHandFades, [this] { fadeHandAway(); }},
        {kRoomBrightens, [this] { brightenRoom(); }},
        {kBoxesSlide, [this] { slideBoxesIn(); }},
        {kButtonsFade, [this] { fadeButtonsIn(); }},
        {kDone, [this] { makeRoomUsable(); }},
    };
    auto action = TimedSteps::sequence(steps);
    action->setTag(kSequenceTag);
    room_.runAction(action);
}

void DressingRoomHints::cancel() {
    // Does nothing before start() or after either end, so the room may call it on each exit.
    if (!started_ || finished_) return;
    // This stops the steps still to come. Moves and stretches that earlier steps began run on the
    // hand and the garment parts themselves and have to be stopped there.
    room_.stopActionByTag(kSequenceTag);
    if (hand_) {
        hand_->stopAllActions();
        hand_->removeFromParent(true);
    }
    if (Character* figure = room_.character().get()) {
        if (figure->shirt()) {
            const auto& body = figure->shirt()->upperBody();
            for (engine::Node* part :
                 {(engine::Node*)body->middle().get(), (engine::Node*)body->lower().get()}) {
                if (part) part->stopActionByTag(kStretchTag);
            }
        }
        if (figure->head()) figure->head()->stopFollowObject();
    }
    finished_ = true;
}

// The target is absolute, so whatever offset the presses and stretches left on the hand is gone at
// the next spot.
void DressingRoomHints::glideTo(Spot spot, float duration) {
    hand_->runAction(engine::eased(engine::MoveTo::create(duration, handPosition(spot))));
}

void DressingRoomHints::followHand() {
    Character* figure = room_.character().get();
    if (figure && figure->head()) {
        figure->head()->startFollowObjectForDuration(hand_, kFollowSeconds, true);
    }
}

// The hand waits 0.1 s and moves left for 0.1 s; the mark appears at 0.2 s, as the press lands.
// The callback holds the mark by shared pointer, so it stays valid for as long as the action does.
void DressingRoomHints::pressHandDown() {
    const float k = engine::idiomUnit();
    hand_->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.1f),
        engine::eased(engine::MoveBy::create(0.1f, {-kPressDistance * k, 0}))));
    auto mark = click_;
    click_->runAction(
        engine::Sequence::create(engine::DelayTime::create(0.2f),
                                 engine::CallFunc::create([mark] { mark->setOpacity(255); })));
}

void DressingRoomHints::liftHand() {
    hand_->runAction(
        engine::eased(engine::MoveBy::create(0.1f, {kPressDistance * engine::idiomUnit(), 0})));
    // A lift within 0.2 s of the press would otherwise be followed by the mark appearing on a
    // raised hand.
    click_->stopAllActions();
    click_->setOpacity(0);
}

void DressingRoomHints::stretchGarment(GarmentPiece& piece, float scale, float duration,
                                       float handDistX) {
    const auto& middle = piece.middle();
    const auto& lower = piece.lower();
    if (!middle || !lower) return;
    const engine::Vec2 m = middle->position();
    // The middle hangs down from its position, so its lower edge is at y minus the scaled height.
    // With y 100 and height 10, scale 9 puts the hem at 10 and scale 8.8 at 12. Scales are
    // absolute and do not build up.
    const float hem = m.y - scale * middle->contentSize().height;

    auto grow = engine::eased(engine::ScaleTo::create(duration, 1, scale));
    grow->setTag(kStretchTag);
    middle->runAction(grow);
    auto follow = engine::eased(engine::MoveTo::create(duration, {lower->position().x, hem}));
    follow->setTag(kStretchTag);
    lower->runAction(follow);
    // The hem's way is measured in the piece's space and turned into the hand's by the piece's
    // vertical scale. It is relative, so the hand keeps its distance from the hem.
    hand_->runAction(engine::eased(engine::MoveBy::create(
        duration, {handDistX, (hem - lower->position().y) * piece.scaleY()})));
    room_.callAfter(kPantsCheckDelay, [this] { room_.checkIfPantsShouldShrink(); });
}

void DressingRoomHints::changeCut(GarmentPiece* piece) {
    platform::SoundEngine::shared().playEffect("detail_cloth.caf", 1.0f, 0.0f, 1.0f);
    if (piece) piece->animateToNextShape();
}

// The hand stays in the room, faded out, until brightenRoom() removes it a second later. From here
// on the child may touch the figure, while the buttons are still off.
void DressingRoomHints::fadeHandAway() {
    Character* figure = room_.character().get();
    if (figure && figure->head()) figure->head()->stopFollowObject();
    hand_->runAction(engine::FadeOut::create(0.3f));
    for (const auto& recognizer : {room_.parts().tapGrCharacter, room_.parts().dragGrCharacter}) {
        if (recognizer) recognizer->setEnabled(true);
    }
}

void DressingRoomHints::brightenRoom() {
    hand_->removeFromParent(true);
    if (const auto& dimming = room_.parts().blackLayer) {
        dimming->runAction(engine::eased(engine::FadeTo::create(0.5f, 0)));
    }
}

// Undoes the shifts of prepareFirstVisit in opposite directions. The slide takes 0.6 s and ends as
// the buttons begin to fade in; the shelf stays hidden until makeRoomUsable().
void DressingRoomHints::slideBoxesIn() {
    const float shift = kBoxShift * engine::idiomUnit();
    if (room_.shelf()) room_.shelf()->setVisible(false);
    room_.parts().detailViewBoxContainer->runAction(
        engine::eased(engine::MoveBy::create(0.6f, {shift, 0})));
    for (const auto& box : {room_.parts().accessoriesBoxBack, room_.parts().accessoriesBoxFront}) {
        box->runAction(engine::eased(engine::MoveBy::create(0.6f, {-shift, 0})));
    }
}

void DressingRoomHints::fadeButtonsIn() {
    for (const auto& menu :
         {room_.parts().backMenu, room_.parts().cameraMenu, room_.parts().screenShotMenu}) {
        // The menu passes its opacity on to its items: they show at full strength under it.
        for (const auto& child : menu->children()) setOpacityDeep(*child, 255);
        menu->runAction(engine::eased(engine::FadeTo::create(0.5f, 255)));
    }
}

void DressingRoomHints::makeRoomUsable() {
    if (room_.shelf()) room_.shelf()->setVisible(true);
    for (const auto& menu : {room_.parts().backMenu, room_.parts().screenShotMenu,
                             room_.parts().showAccMenu, room_.parts().detailViewMenu}) {
        menu->setEnabled(true);
    }
    // Without a camera the photo scene's button stays hidden and must not answer touches.
    room_.parts().cameraMenu->setEnabled(room_.parts().cameraMenu->isVisible());
    room_.parts().accessoriesBoxBack->setVisible(true);
    // An ordinary visit starts the idle cycle on entering; a first visit waits until the
    // demonstration is over.
    if (Character* figure = room_.character().get()) figure->soonStartIdleCycle();
    finished_ = true;
    platform::logDebug("Game", "Dressing room: the demonstration is over");
}

}  // namespace game
