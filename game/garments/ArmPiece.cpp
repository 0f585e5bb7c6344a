/*
 * Drives one sleeve through its cuts and the bare arm that follows the last of them, on top of the
 * stretching, hit mask and decorations that GarmentPiece supplies. A tap picks the next index: an
 * ordinary cut goes to the base switch, while going bare or leaving it runs a pair of animations,
 * one on the middle and one on the hem. A flag stays up until both have ended, and taps and
 * stretches are ignored meanwhile, because the pair saves the middle's scale at its start and puts
 * it back at its end.
 */
#include "game/garments/ArmPiece.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/Sprite.h"
#include "game/garments/GarmentDecoration.h"
#include "game/garments/GarmentMask.h"
#include "game/garments/PieceLayout.h"

namespace game {

using namespace piece_layout;

std::shared_ptr<ArmPiece> ArmPiece::initWithCut(GarmentCut cut, bool rightArm,
                                                std::shared_ptr<engine::Texture2D> pattern) {
    auto piece = std::make_shared<ArmPiece>();
    // Flipped before the parts are laid out, so the first hit mask is mirrored too.
    piece->isRight_ = rightArm;
    // Fails only without cuts or without a director. An index equal to the number of cuts is
    // accepted and builds the sleeve bare.
    if (!piece->GarmentPiece::initWithShapes(std::move(cut.shapes), 27, true, std::move(pattern),
                                             cut.shape, cut.scaleY)) {
        return nullptr;
    }
    piece->isHidingOrShowingArm_ = false;
    for (engine::Sprite* sprite : piece->allSprites()) {
        if (sprite) sprite->setFlipX(!rightArm);
    }
    if (rightArm) {
        place(*piece, {{32, 72}, 114, 14});
        piece->setRotation(-14);
    } else {
        place(*piece, {{-38, 72}, 114, 14});
        piece->setRotation(14);
    }
    // Comes after the flip, because the map is drawn from sprites that copy the masks' flip.
    piece->initCollisionMap();
    return piece;
}

void ArmPiece::stretchByDistance(float distance) {
    if (!isHidingOrShowingArm_) GarmentPiece::stretchByDistance(distance);
}

void ArmPiece::stretchEnded() {
    if (!isHidingOrShowingArm_) GarmentPiece::stretchEnded();
}

void ArmPiece::animateToNextShape() {
    if (isHidingOrShowingArm_) return;
    // Stopping the actions drops the bounce's end callbacks, which would have lowered this flag,
    // so it is lowered by hand.
    setAnimatingStretch(false);
    stopPieceActions();
    const int count = int(shapes().size());
    int next = currentShape() + 1;
    // The number of cuts is itself an index, the bare arm. With three cuts the cycle runs 0, 1, 2,
    // 3, and then 4 wraps to 0.
    if (next > count) next = 0;
    if (next == count) {
        animateToEmptyShape();
    } else if (next == 0) {
        animateToFirstShape();
    } else {
        animateToShape(next);
    }
    playTapSound();
}

void ArmPiece::animateToEmptyShape() {
    isHidingOrShowingArm_ = true;
    const int count = int(shapes().size());
    // Lets go of the cut before the current one in the cycle: with three cuts, leaving cut 2
    // unloads cut 1, and leaving the bare arm unloads cut 2.
    unloadShape(currentShape() == 0 ? count - 1 : currentShape() - 1);
    setCurrentShape(count);

    const float sx = middle()->scaleX(), sy = middle()->scaleY();
    const float hm = middle()->contentSize().height;
    const float y0 = middle()->position().y - sy * hm;
    // Time follows length: a middle at its full stretch takes 0.15 s, one half as long 0.075 s.
    const float duration = 0.15f * (hm * sy) / maxStretchDistance();
    const float squashed = minStretchDistance() / contentSize().height;
    hideShowCalls_ = 0;
    auto ended = [this, sx, sy, y0] {
        // The middle and the hem each call this once, and the second call restores the layout. The
        // middle hides everything before its own call, so the jump back to full length is not
        // seen, and the next showing finds the old length.
        if (++hideShowCalls_ != 2) return;
        middle()->setScaleX(sx);
        middle()->setScaleY(sy);
        lower()->setPosition({lower()->position().x, y0});
        isHidingOrShowingArm_ = false;
    };
    auto hideAll = [this] {
        for (engine::Sprite* n : allSprites()) {
            if (n) n->setVisible(false);
        }
    };
    middle()->runAction(engine::Sequence::create(engine::ScaleTo::create(duration, sx, squashed),
                                                 engine::CallFunc::create(hideAll),
                                                 engine::CallFunc::create(ended)));
    const float bottomY = upper()->position().y - upper()->contentSize().height - squashed * hm + 1;
    lower()->runAction(
        engine::Sequence::create(engine::MoveTo::create(duration, {lower()->position().x, bottomY}),
                                 engine::CallFunc::create(ended)));
    for (const auto& d : decorations()) {
        // Flat decorations are painted into the pattern and vanish with the masks; raised ones are
        // nodes of their own and need their own fade.
        if (!d->isFlat()) d->decorationNode().runAction(engine::FadeOut::create(0.3f));
    }
}

void ArmPiece::animateToFirstShape() {
    isHidingOrShowingArm_ = true;
    const int count = int(shapes().size());
    unloadShape(currentShape() == 0 ? count - 1 : currentShape() - 1);
    setCurrentShape(0);
    addSpriteFramesForShape(0, false);

    // Read before the middle is squashed below: this is the scale and hem position the animation
    // has to end on.
    const float sx = middle()->scaleX(), sy = middle()->scaleY();
    const float hm = middle()->contentSize().height;
    const float y1 = middle()->position().y - sy * hm + 1;
    const float duration = 0.15f * (hm * sy) / maxStretchDistance();
    changeTextureOnSprite(upper().get(), 0, "Top");
    changeTextureOnSprite(upperShadow().get(), 0, "Top_shadow");
    changeTextureOnSprite(middle().get(), 0, "Middle");
    changeTextureOnSprite(middleShadow().get(), 0, "Middle_shadow");
    changeTextureOnSprite(lower().get(), 0, "Bottom");
    changeTextureOnSprite(lowerShadow().get(), 0, "Bottom_shadow");
    // Laid out for cut 0's frames: each part's shading stays where the bare arm's last cut
    // had it otherwise, beside the print.
    placeParts();

    const float newHeight = middle()->contentSize().height;
    // Guards the division when the middle has no height.
    const float squashed = newHeight > 0 ? minStretchDistance() / newHeight : 0;
    middle()->setScaleY(squashed);
    lower()->setPosition(
        {lower()->position().x,
         upper()->position().y - upper()->contentSize().height - newHeight * squashed + 1});
    // Shown only once the middle is squashed and the hem moved up to it, so the sleeve does not
    // flash at full length first.
    for (engine::Sprite* n : allSprites()) {
        if (n) n->setVisible(true);
    }
    hideShowCalls_ = 0;
    auto ended = [this, sx, sy, y1] {
        if (++hideShowCalls_ != 2) return;
        middle()->setScaleX(sx);
        middle()->setScaleY(sy);
        lower()->setPosition({lower()->position().x, y1});
        isHidingOrShowingArm_ = false;
    };
    middle()->runAction(engine::Sequence::create(engine::ScaleTo::create(duration, sx, sy),
                                                 engine::CallFunc::create(ended)));
    lower()->runAction(
        engine::Sequence::create(engine::MoveTo::create(duration, {lower()->position().x, y1}),
                                 engine::CallFunc::create(ended)));
    for (const auto& d : decorations()) {
        if (!d->isFlat()) d->decorationNode().runAction(engine::FadeIn::create(0.3f));
    }
}

bool ArmPiece::containsPoint(engine::Vec2 point) const {
    const float margin = engine::isTablet() ? 40.f : 20.f;
    const engine::Size size = pieceSize();
    const float w = size.width * scaleX();
    const float left = isRight_ ? position().x : position().x - w;
    float h = size.height * scaleY();
    if (!upper()->isVisible()) {
        // A bare sleeve is measured as if fully stretched, so the whole arm answers the tap that
        // brings the sleeve back.
        h = (upper()->contentSize().height + maxStretchDistance() + lower()->contentSize().height) *
            scaleY();
    }
    // The margin widens the box downwards only: with y 300, h 100 and margin 20 it spans 180 to
    // 300.
    return engine::Rect(left, position().y - h - margin, w, h + margin).containsPoint(point);
}

std::shared_ptr<engine::Node> ArmPiece::fullSizeSpriteWithSize(engine::Size size) {
    auto node = GarmentPiece::fullSizeSpriteWithSize(size);
    if (!node) return nullptr;
    const float k = engine::idiomUnit();
    const engine::Size w = engine::screenSize();
    node->setAnchorPoint({0.5f, 1});
    node->setPosition({w.width / 2 + (isRight_ ? 45.f : -55.f) * k, size.height});
    return node;
}

}  // namespace game
