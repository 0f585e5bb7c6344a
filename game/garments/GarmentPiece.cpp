/*
 * Builds a garment piece from an upper part, a stretchable middle and a lower part hung below each
 * other, and keeps them joined while the middle is scaled or the cut changes. A drag sets the
 * middle's height between two limits, moves the lower part along and drops raised decorations left
 * below the hem; letting go plays a bounce. A change of cut swaps the frames, lays the parts out
 * again and, once its animation is over, redraws the hit map and drops decorations that no longer
 * lie on cloth. Both paths share the cut index, the flag for a running bounce and the list of
 * decorations.
 */
#include "game/garments/GarmentPiece.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/Director.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"
#include "game/garments/GarmentDecoration.h"
#include "game/garments/GarmentMask.h"
#include "game/render/QKFileUtils.h"
#include "game/render/QKRenderUtils.h"
#include "platform/app/Services.h"
#include "platform/log/Log.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/sound/SoundEngine.h"

namespace game {

namespace {

engine::Director* director() {
    return engine::Director::current();
}

// Does nothing when no notification centre is set up.
void post(const char* name, const void* sender) {
    if (auto* center = platform::Services::current().notifications) center->post(name, sender);
}

// A blank, transparent canvas the size of `pattern`; without a pattern, the bundle's blank
// texture, or else one of the window's size.
std::shared_ptr<engine::Texture2D> blankCanvas(const engine::Texture2D* pattern) {
    auto* d = director();
    const float scale = d->contentScaleFactor();
    if (pattern) return QKRenderUtils::createEmptyTextureWithSize(pattern->contentSize(scale));
    const std::string name = QKFileUtils::fullName("emptyTexture.pvr.ccz");
    std::optional<engine::Image> image;
    if (!name.empty())
        image = engine::TextureCache::readImage(engine::TextureCache::fullPath(name));
    if (image) return engine::Texture2D::fromImage(std::move(*image), d->glState());
    return QKRenderUtils::createEmptyTextureWithSize(d->winSize());
}

float contentHeightTimesScale(const engine::Node& n) {
    return n.contentSize().height * n.scaleY();
}

}  // namespace

std::shared_ptr<GarmentPiece> GarmentPiece::create(std::vector<std::string> shapes, float topHeight,
                                                   bool shadows,
                                                   std::shared_ptr<engine::Texture2D> pattern,
                                                   int initialShape, float scale) {
    auto piece = std::make_shared<GarmentPiece>();
    if (!piece->initWithShapes(std::move(shapes), topHeight, shadows, std::move(pattern),
                               initialShape, scale)) {
        return nullptr;
    }
    return piece;
}

// Returns false only for an empty list of cuts or a missing director. `scale` is the vertical
// scale of the middle, not of the piece. The stretch limits start at zero, and stretchByDistance
// refuses to work until they are set.
bool GarmentPiece::initWithShapes(std::vector<std::string> shapes, float /*topHeight*/,
                                  bool shadows, std::shared_ptr<engine::Texture2D> pattern,
                                  int initialShape, float scale) {
    if (shapes.empty() || !director()) {
        platform::logWarning("Game", "Garment piece without cuts or director");
        return false;
    }
    decorations_.clear();
    setScale(kPieceScale);
    shapes_ = std::move(shapes);
    // The upper bound is the number of cuts, not the last cut, because that extra index means
    // bare.
    currentShape_ = std::clamp(initialShape, 0, int(shapes_.size()));
    maxStretchDistance_ = minStretchDistance_ = 0;
    isAnimatingStretch_ = false;
    useShadows_ = shadows;

    // Whatever art is missing, the piece is built: a part without art draws nothing.
    std::vector<std::string> missing;
    if (!pattern) missing.push_back("its pattern");
    pattern_ = std::move(pattern);
    paintCanvas_.reset();

    // A bare piece is still built with the art of cut 0 and then hidden, so its parts have frames
    // and sizes.
    const int k = artIndex(currentShape_);
    addSpriteFramesForShape(k, false);
    const std::string& name = shapes_[k];
    auto& frames = director()->spriteFrameCache();
    auto part = [&](const std::string& frameName) {
        auto mask = GarmentMask::createWithPattern(pattern_);
        if (auto frame = frames.spriteFrameByName(frameName)) {
            mask->setDisplayFrame(std::move(frame));
        } else {
            missing.push_back(frameName);
        }
        return mask;
    };
    upper_ = part(name + "Top.png");
    middle_ = part(name + "Middle.png");
    lower_ = part(name + "Bottom.png");
    logMissingArt(missing);
    // The masks draw the pattern itself until something is painted on the piece: then it gets a
    // canvas of its own (paintCanvas()).
    addChild(upper_);
    addChild(middle_);
    addChild(lower_);

    // The upper part's shading decides for all three. Each shadow is a child of its mask, so it
    // moves and scales with it.
    if (useShadows_ && director()->spriteFrameCache().spriteFrameByName(name + "Top_shadow.png")) {
        upperShadow_ = engine::Sprite::createWithSpriteFrameName(name + "Top_shadow.png");
        middleShadow_ = engine::Sprite::createWithSpriteFrameName(name + "Middle_shadow.png");
        lowerShadow_ = engine::Sprite::createWithSpriteFrameName(name + "Bottom_shadow.png");
        if (upperShadow_) upper_->addChild(upperShadow_);
        if (middleShadow_) middle_->addChild(middleShadow_);
        if (lowerShadow_) lower_->addChild(lowerShadow_);
    }
    if (currentShape_ == int(shapes_.size())) {
        for (engine::Sprite* sprite : allSprites()) {
            if (sprite) sprite->setVisible(false);
        }
    }

    // Scaled before measuring, because pieceSize() includes the stretched middle. Later stretching
    // leaves this content size alone, and the decoration code works with the difference between
    // the two.
    middle_->setScaleY(scale);
    setContentSize(pieceSize());
    setAnchorPoint({0.5f, 1});
    placeParts();
    stretchToScale(scale);
    return true;
}

GarmentPiece::~GarmentPiece() {
    // The sound loops, and the delayed action that would stop it belongs to the piece being
    // destroyed.
    stopStretchSound();
    if (director() && currentShape_ >= 0 && currentShape_ < int(shapes_.size())) {
        unloadShape(currentShape_);
    }
}

int GarmentPiece::artIndex(int index) const {
    // With three cuts, index 3 (bare) gives 0, while -1 gives 0 and 7 gives 2 through the clamp.
    return index == int(shapes_.size()) ? 0 : std::clamp(index, 0, int(shapes_.size()) - 1);
}

std::vector<engine::Sprite*> GarmentPiece::allSprites() const {
    // Entries can be null, as shadows are optional, so callers check each one.
    return {upper_.get(),       middle_.get(),       lower_.get(),
            upperShadow_.get(), middleShadow_.get(), lowerShadow_.get()};
}

// End callbacks queued in these actions are lost too, so a caller has to reset whatever they would
// have reset.
void GarmentPiece::stopPieceActions() {
    for (engine::Node* n :
         {(engine::Node*)upper_.get(), (engine::Node*)middle_.get(), (engine::Node*)lower_.get()}) {
        if (n) n->stopAllActions();
    }
    stopAllActions();
}

void GarmentPiece::playTapSound() {
    platform::SoundEngine::shared().playEffect("detail_deco_pickup_soft.caf",
                                               0.85f + 0.3f * engine::Random::uniform(), 0, 1);
}

// Works from the top down, since each part hangs from the one above it. It has to run again after
// a change of frames, because the new art may differ in height.
void GarmentPiece::placeParts() {
    const engine::Size size = contentSize();
    for (engine::Node* part :
         {(engine::Node*)upper_.get(), (engine::Node*)middle_.get(), (engine::Node*)lower_.get()}) {
        part->setAnchorPoint({0.5f, 1});
    }
    upper_->setPosition({size.width / 2, size.height});
    // With a content height of 200, an upper part of 30 and an overlap of 1, the middle starts at
    // 171. If it is 100 high at scale 0.5, the lower part starts at 171 - 50 + 1 = 122.
    middle_->setPosition({upper_->position().x,
                          upper_->position().y - upper_->contentSize().height + partOverlap()});
    updateLowerPosition();
    // updateLowerPosition() sets only y, so x is taken from the middle here.
    lower_->setPosition({middle_->position().x, lower_->position().y});
    if (upperShadow_) {
        upperShadow_->setPosition(
            {upper_->contentSize().width / 2, upper_->contentSize().height / 2});
    }
    if (middleShadow_) {
        middleShadow_->setAnchorPoint({0.5f, 0});
        middleShadow_->setPosition({middle_->contentSize().width / 2, 0});
    }
    if (lowerShadow_) {
        lowerShadow_->setPosition(
            {lower_->contentSize().width / 2, lower_->contentSize().height / 2});
    }
}

// Measured before the piece's own scale, with the overlaps not taken off: parts of 30, 100 at
// scale 0.5 and 40 give 120. Empty until the parts exist.
engine::Size GarmentPiece::pieceSize() const {
    if (!upper_ || !middle_ || !lower_) return {};
    float width = std::max(upper_->contentSize().width, middle_->contentSize().width);
    if (lower_->contentSize().width >= width) width = lower_->contentSize().width;
    const float height = upper_->contentSize().height + contentHeightTimesScale(*middle_) +
                         lower_->contentSize().height;
    return {width, height};
}

// ---- Cuts ------------------------------------------------------------------------------------

void GarmentPiece::addSpriteFramesForShape(int index, bool isSlim) {
    // The bare index is out of range here and loads nothing, so callers that need art for it go
    // through artIndex().
    if (index < 0 || index >= int(shapes_.size()) || !director()) return;
    const std::string base = shapes_[index] + (isSlim ? "_slim" : "");
    auto& frames = director()->spriteFrameCache();
    const std::string parts = QKFileUtils::fullName(base + ".plist");
    // Missing art is said once by whoever misses its frames.
    if (!parts.empty()) frames.addSpriteFramesWithFile(parts);
    const std::string shading = QKFileUtils::fullName(base + "_shadows.plist");
    if (!shading.empty()) frames.addSpriteFramesWithFile(shading);
}

// Lists only the atlases whose file name can be resolved, so a cut without shading yields just
// one.
std::vector<std::string> GarmentPiece::atlasesForShape(const std::string& shape, bool isSlim) {
    const std::string base = shape + (isSlim ? "_slim" : "");
    std::vector<std::string> atlases;
    for (const std::string& atlas : {base + ".pvr.ccz", base + "_shadows.png"}) {
        if (!QKFileUtils::fullName(atlas).empty()) atlases.push_back(atlas);
    }
    return atlases;
}

void GarmentPiece::unloadShape(int index) {
    if (index < 0 || index >= int(shapes_.size()) || !director()) return;
    const std::string& name = shapes_[index];
    auto& frames = director()->spriteFrameCache();
    // Covers the slim sheets as well, whichever variant was loaded.
    for (const char* sheet : {".plist", "_shadows.plist", "_slim.plist", "_slim_shadows.plist"}) {
        const std::string resolved = QKFileUtils::fullName(name + sheet);
        if (!resolved.empty()) frames.removeSpriteFramesFromFile(resolved);
    }
    // Sprites still showing these atlases keep them: the caches only let go of their share.
    auto& textures = director()->textureCache();
    for (const char* atlas : {".pvr.ccz", "_shadows.png", "_slim.pvr.ccz", "_slim_shadows.png"}) {
        // Removed under both the plain and the resolved name, so an entry stored under either key
        // goes.
        textures.removeTextureForKey(name + atlas);
        const std::string resolved = QKFileUtils::fullName(name + atlas);
        if (!resolved.empty()) textures.removeTextureForKey(resolved);
    }
}

// False means only that the frame is missing. A sprite that does not exist counts as fine, so
// optional shadows can be passed without a check.
bool GarmentPiece::changeTextureOnSprite(engine::Sprite* sprite, int shape,
                                         const std::string& name) {
    if (!sprite || !director()) return true;
    const std::string frameName = shapes_[artIndex(shape)] + name + ".png";
    auto frame = director()->spriteFrameCache().spriteFrameByName(frameName);
    if (!frame) {
        // Nothing rather than the last cut's art.
        sprite->setTexture(nullptr);
        return false;
    }
    sprite->setDisplayFrame(std::move(frame));
    return true;
}

void GarmentPiece::logMissingArt(const std::vector<std::string>& missing) const {
    if (missing.empty()) return;
    std::string names;
    for (const auto& m : missing) names += (names.empty() ? "" : ", ") + m;
    platform::logWarning("Game", "Garment piece %s: no %s; those parts draw nothing",
                         shapes_[artIndex(currentShape_)].c_str(), names.c_str());
}

void GarmentPiece::switchToShape(int index, bool animated) {
    if (shapes_.empty() || !upper_) return;
    // A tap during a stretch stops the action that would have stopped the sound.
    stopStretchSound();
    const int count = int(shapes_.size());
    // Has to come before the new cut is loaded. With two cuts, going from 0 to 1 unloads index 1,
    // the very cut that is loaded again a few lines below.
    unloadShape(currentShape_ == 0 ? count - 1 : currentShape_ - 1);
    // A tap may have cut short the last squash, so the new one starts from the resting scale.
    setScale(kPieceScale);
    const engine::Vec2 squash = squashScale();
    auto squashAction = engine::Sequence::create(
        engine::EaseBackIn::create(engine::ScaleTo::create(0.13f, squash.x, squash.y)),
        engine::EaseBackOut::create(engine::ScaleTo::create(0.13f, kPieceScale, kPieceScale)));

    // The bare index cannot be reached through this method; it is clamped to the last cut.
    currentShape_ = std::clamp(index, 0, count - 1);
    const std::string v = variantSuffix();
    addSpriteFramesForShape(currentShape_, v == "_slim");
    const struct {
        const char* name;
        engine::Sprite* sprite;
        engine::Sprite* shadow;
    } parts[] = {{"Top", upper_.get(), upperShadow_.get()},
                 {"Middle", middle_.get(), middleShadow_.get()},
                 {"Bottom", lower_.get(), lowerShadow_.get()}};
    std::vector<std::string> missing;
    for (const auto& part : parts) {
        // The variant comes before the shading suffix, as in "Top_slim_shadow".
        const std::string frame = part.name + v;
        if (!changeTextureOnSprite(part.sprite, currentShape_, frame)) {
            missing.push_back(shapes_[artIndex(currentShape_)] + frame + ".png");
        }
        // The result is dropped on purpose: missing shading is not reported as missing art.
        changeTextureOnSprite(part.shadow, currentShape_, frame + "_shadow");
    }
    logMissingArt(missing);
    placeParts();

    // Deferred until the squash is over. If another tap stops the actions first, this call is
    // lost, but the next switch queues its own.
    auto done = engine::CallFunc::create([this] { shapeChangeFinished(); });
    if (animated) {
        runAction(engine::Sequence::create(squashAction, done));
    } else {
        // As long as the two squash steps of 0.13 s, so the follow-up work comes at the same time
        // with or without the animation.
        runAction(engine::Sequence::create(engine::DelayTime::create(0.26f), done));
    }
    // Sent at once: the index and frames are new by now, but the hit map is still that of the old
    // cut.
    post(kShapeSwapNotification, this);
}

void GarmentPiece::shapeChangeFinished() {
    // The map goes first, because the decoration check tests against it.
    initCollisionMap();
    checkIfDecorationsShouldFallOff(true);
}

void GarmentPiece::animateToShape(int index) {
    switchToShape(index, true);
}

void GarmentPiece::animateToNextShape() {
    isAnimatingStretch_ = false;
    stopPieceActions();
    // A bounce stopped half way leaves the lower part away from the middle's edge.
    updateLowerPosition();
    int next = currentShape_ + 1;
    if (next >= int(shapes_.size())) next = 0;
    playTapSound();
    animateToShape(next);
}

// Builds fresh sprites from the plain cut art, without the pattern, the shading or the piece's own
// scale, but with the middle's stretch and the masks' flips. The same node serves for the
// garment's outline and for the hit map. Null when any of the three frames is missing.
std::shared_ptr<engine::Node> GarmentPiece::fullSizeSpriteWithSize(engine::Size size) {
    if (shapes_.empty() || !middle_) return nullptr;
    const int k = artIndex(currentShape_);
    const std::string v = variantSuffix();
    // The sheet may have been unloaded since the masks took their frames from it.
    addSpriteFramesForShape(k, v == "_slim");
    const std::string& name = shapes_[k];
    auto top = engine::Sprite::createWithSpriteFrameName(name + "Top" + v + ".png");
    auto mid = engine::Sprite::createWithSpriteFrameName(name + "Middle" + v + ".png");
    auto bottom = engine::Sprite::createWithSpriteFrameName(name + "Bottom" + v + ".png");
    if (!top || !mid || !bottom) return nullptr;

    float a = std::max(top->contentSize().width, mid->contentSize().width);
    if (bottom->contentSize().width >= a) a = bottom->contentSize().width;
    const float h = size.height;
    top->setAnchorPoint({0.5f, 1});
    top->setPosition({a / 2, h});
    mid->setAnchorPoint({0.5f, 1});
    // No overlap here, so the height adds up to pieceSize(): with parts of 30, 100 at scale 0.5
    // and 40 in a height of 120, the tops lie at 120, 90 and 40 and the hem at 0.
    mid->setPosition({a / 2, top->position().y - top->contentSize().height});
    mid->setScaleY(middle_->scaleY());
    bottom->setAnchorPoint({0.5f, 1});
    bottom->setPosition({a / 2, mid->position().y - contentHeightTimesScale(*mid)});
    top->setFlipX(upper_->flipX());
    mid->setFlipX(middle_->flipX());
    bottom->setFlipX(lower_->flipX());

    auto node = engine::Node::create();
    node->setContentSize({a, h});
    node->setAnchorPoint({0.5f, 0});
    node->setPosition({size.width / 2, 0});
    node->addChild(top);
    node->addChild(mid);
    node->addChild(bottom);
    return node;
}

// ---- Stretching ----------------------------------------------------------------------------

void GarmentPiece::saveCurrentHeight() {
    if (middle_) currentHeight_ = contentHeightTimesScale(*middle_);
}

// Applies the scale as given: no limits, no sound and no check of the decorations.
void GarmentPiece::stretchToScale(float scale) {
    if (!middle_) return;
    middle_->setScaleY(scale);
    updateLowerPosition();
}

void GarmentPiece::updateLowerPosition() {
    if (!middle_ || !lower_) return;
    lower_->setPosition(
        {lower_->position().x,
         middle_->position().y - contentHeightTimesScale(*middle_) + partOverlap()});
}

// The hem in piece space, raised by the allowance; stretchByDistance() compares decorations with
// it.
float GarmentPiece::lowestYPosition() const {
    if (!lower_) return 0;
    const float allowance = hemAllowance() * engine::idiomUnit();
    return lower_->position().y - lower_->contentSize().height * lower_->anchorPoint().y +
           allowance;
}

void GarmentPiece::stretchByDistance(float distance) {
    if (!middle_ || !middle_->isVisible() || isAnimatingStretch_) return;
    const float middleHeight = middle_->contentSize().height;
    if (middleHeight <= 0 || !(maxStretchDistance_ > minStretchDistance_)) {
        // A missing middle frame or limits not set yet: nothing sensible to stretch to.
        if (!loggedLimits_) {
            platform::logWarning(
                "Game", "Garment piece: cannot stretch (middle height %g, limits %g to %g)",
                middleHeight, minStretchDistance_, maxStretchDistance_);
        }
        loggedLimits_ = true;
        return;
    }
    // With a saved height of 80, limits 40 to 120 and a distance of 60, 140 is cut to 120; a
    // middle frame 100 high then gets scale 1.2.
    float h = currentHeight_ + distance;
    if (h < minStretchDistance_) {
        h = minStretchDistance_;
    } else if (h > maxStretchDistance_) {
        h = maxStretchDistance_;
    }
    middle_->setScaleY(h / middleHeight);
    updateLowerPosition();
    updateStretchSoundToHeight(h);

    // Read after the lower part has moved, so it is the new hem.
    const float hem = lowestYPosition();
    // Gathered first, because dropping a decoration can remove it from decorations_, which must
    // not change during the loop.
    std::vector<std::shared_ptr<GarmentDecoration>> falling;
    for (const auto& d : decorations_) {
        // Falls only when even its highest point is below the hem. The hit map is no help here, as
        // it is not redrawn until the stretch ends.
        if (!d->isFlat() && d->highestYPoint() < hem) falling.push_back(d);
    }
    for (const auto& d : falling) makeDecorationFallOff(d, true);
}

void GarmentPiece::updateStretchSoundToHeight(float h) {
    // Each movement cancels the pending stop and queues a new one below, so the loop plays on
    // during a drag and ends 0.15 s after the last movement.
    stopActionByTag(kStretchSoundStopTag);
    const float range = maxStretchDistance_ - minStretchDistance_;
    if (!(range > 0)) {
        // Limits not set yet: no pitch to work out.
        if (!loggedLimits_)
            platform::logWarning("Game", "Garment piece: stretch limits are not set");
        loggedLimits_ = true;
        return;
    }
    if (!stretchSound_) {
        stretchSound_ = platform::SoundEngine::shared().createSource("garment_stretch.caf");
        if (stretchSound_) {
            stretchSound_->setGain(1);
            stretchSound_->setLooping(true);
            stretchSound_->play();
        }
    }
    if (stretchSound_) {
        // Falls from 1.4 at the shortest to 0.65 at the longest: with limits 40 to 120, a height
        // of 80 gives 1.025.
        stretchSound_->setPitch(1.4f - 0.75f * (h - minStretchDistance_) / range);
        // Louder for faster movement: a change of 7 since the last call gives 0.2, and the result
        // is held between 0.1 and 0.7.
        stretchSound_->setGain(std::clamp(std::fabs(h - lastHeight_) / 35.f, 0.1f, 0.7f));
    }
    auto stop = engine::Sequence::create(engine::DelayTime::create(0.15f),
                                         engine::CallFunc::create([this] { stopStretchSound(); }));
    stop->setTag(kStretchSoundStopTag);
    runAction(stop);
    lastHeight_ = h;
}

void GarmentPiece::stopStretchSound() {
    if (stretchSound_) stretchSound_->stop();
    // The source is released and not reused; the next stretch creates another.
    stretchSound_.reset();
}

void GarmentPiece::stretchEnded() {
    // A second call during a bounce is ignored, since it would take a scale in mid-bounce for the
    // settled one.
    if (isAnimatingStretch_ || !middle_ || !lower_) return;
    isAnimatingStretch_ = true;
    // Drawn before the bounce starts, so the map shows the length the piece comes to rest at.
    initCollisionMap();

    const float s = middle_->scaleY();
    settledScaleY_ = s;
    const float sx = middle_->scaleX();
    const float hm = middle_->contentSize().height;
    // The change in the middle's height for 0.3 of scale: a frame 100 high gives 30.
    const float w = hm * (s + 0.3f) - hm * s;
    // Counted afresh for every bounce: a tap may have stopped the last one half way.
    bounceCalls_ = 0;
    auto ended = [this] {
        // The middle and the lower part each report once; the bounce is over when both have.
        if (++bounceCalls_ == 2) isAnimatingStretch_ = false;
    };
    auto ease = [](std::shared_ptr<engine::ActionInterval> a) {
        return engine::EaseInOut::create(std::move(a), 2);
    };
    middle_->runAction(engine::Sequence::create(ease(engine::ScaleTo::create(0.1f, sx, s + 0.3f)),
                                                ease(engine::ScaleTo::create(0.1f, sx, s - 0.15f)),
                                                ease(engine::ScaleTo::create(0.1f, sx, s)),
                                                engine::CallFunc::create(ended)));
    // Keeps the lower part on the middle's edge through each step. For w = 30 it moves -30, +45
    // and -15, which adds up to zero, while the middle's height goes 30 over, 15 under and back.
    // Durations and easing have to match those above.
    lower_->runAction(engine::Sequence::create(ease(engine::MoveBy::create(0.1f, {0, -w})),
                                               ease(engine::MoveBy::create(0.1f, {0, 1.5f * w})),
                                               ease(engine::MoveBy::create(0.1f, {0, -0.5f * w})),
                                               engine::CallFunc::create(ended)));
    stopStretchSound();
    // Sent while the bounce is just starting, so a listener that needs the length should read
    // settledMiddleScaleY().
    post(kLengthChangedNotification, this);
}

// The scale the middle rests at, even during a bounce, when its actual scale swings from 0.3 above
// to 0.15 below it.
float GarmentPiece::settledMiddleScaleY() const {
    if (!middle_) return 1;
    return isAnimatingStretch_ ? settledScaleY_ : middle_->scaleY();
}

// ---- Hit mask ------------------------------------------------------------------------------

void GarmentPiece::initCollisionMap() {
    if (!upper_->texture() || !middle_->texture() || !lower_->texture()) {
        collisionInfo_ = {};  // missing art, already said: no cloth to touch
        return;
    }
    // The map is as high as the piece is now, not as its content size, so its origin is the
    // present hem.
    auto node = fullSizeSpriteWithSize({contentSize().width, pieceSize().height});
    std::optional<engine::Image> image;
    if (node) image = QKFileUtils::createUIImageFromNode(*node);
    if (!image) {
        platform::logWarning(
            "Game", "Garment piece: cannot draw its collision map; the piece cannot be touched");
        return;
    }
    collisionInfo_ = QKFileUtils::collisionMapFromImage(*image);
}

// The point is in the map's own space, with y counted from the hem; piece positions have to be
// shifted first, as checkIfDecorationsShouldFallOff() does.
bool GarmentPiece::collisionForPoint(engine::Vec2 point) const {
    return collisionInfo_.isSolidAt(point.x, point.y);
}

// A box in the parent's space, hanging from the piece's position and centred on it. It uses the
// present size, so it grows with the stretch.
bool GarmentPiece::containsPoint(engine::Vec2 point) const {
    const engine::Size size = pieceSize();
    const float w = size.width * scaleX(), h = size.height * scaleY();
    return engine::Rect(position().x - w * 0.5f, position().y - h, w, h).containsPoint(point);
}

// ---- Decorations ---------------------------------------------------------------------------

const std::shared_ptr<engine::Texture2D>& GarmentPiece::paintCanvas() {
    // Made on first use and kept. Null without a director, or when no canvas could be created.
    if (paintCanvas_ || !director()) return paintCanvas_;
    // Its own copy, so that what is painted on one sleeve does not show on the other, which
    // wears the same pattern.
    paintCanvas_ = blankCanvas(pattern_.get());
    if (!paintCanvas_) return paintCanvas_;
    if (pattern_) {
        const engine::Size patternPoints = pattern_->contentSize(director()->contentScaleFactor());
        // The pattern is copied in before the masks switch over, so the cloth looks the same until
        // something is painted on it.
        QKRenderUtils::renderTexture(*pattern_, *paintCanvas_, {0, 0, 1, 1},
                                     {0, 0, patternPoints.width, patternPoints.height}, 0,
                                     QKRenderUtils::shader(QKRenderUtils::kDefaultShader),
                                     GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    for (const auto& mask : {upper_, middle_, lower_}) {
        if (mask) mask->setPattern(paintCanvas_);
    }
    return paintCanvas_;
}

void GarmentPiece::addFlatDecoration(std::shared_ptr<GarmentDecoration> decoration) {
    // Without a canvas the decoration is dropped and not recorded.
    if (!decoration || !paintCanvas()) return;
    // Painting cannot be undone here, so the list keeps a flat decoration only as a record, and
    // the fall-off checks skip it.
    decoration->renderOntoTexture(*paintCanvas_);
    decorations_.push_back(std::move(decoration));
}

// Only records the decoration; its node is not added to the piece here.
void GarmentPiece::addDecoration(std::shared_ptr<GarmentDecoration> decoration) {
    if (decoration) decorations_.push_back(std::move(decoration));
}

void GarmentPiece::checkIfDecorationsShouldFallOff(bool animated) {
    // Both spaces share the top edge but count y from different bottoms. With a content height of
    // 200 and a piece stretched to 240 this is -40, so a decoration at y 10 is looked up at 50.
    const float toMask = contentSize().height - pieceSize().height;
    std::vector<std::shared_ptr<GarmentDecoration>> falling;
    for (const auto& d : decorations_) {
        if (d->isFlat()) continue;
        const engine::Vec2 at = d->decorationNode().position();
        const auto& points = d->calculateCornersFromPoint({at.x, at.y - toMask});
        bool held = false;
        // One sample point on cloth is enough to hold it; a decoration without points falls.
        for (std::size_t i = 0; i + 1 < points.size() && !held; i += 2) {
            held = collisionForPoint({points[i], points[i + 1]});
        }
        if (!held) falling.push_back(d);
    }
    for (const auto& d : falling) makeDecorationFallOff(d, animated);
}

void GarmentPiece::makeDecorationFallOff(const std::shared_ptr<GarmentDecoration>& decoration,
                                         bool animated) {
    if (!decoration) return;
    engine::Node& node = decoration->decorationNode();
    if (node.numberOfRunningActions() > 0) return;  // already moving
    // Runs a frame later, on a node the piece no longer holds: the piece may be gone by then.
    auto forget = [piece = std::weak_ptr<GarmentPiece>(
                       std::static_pointer_cast<GarmentPiece>(shared_from_this())),
                   weak = std::weak_ptr<GarmentDecoration>(decoration)] {
        // If either the piece or the decoration is gone, there is no entry left to remove.
        auto owner = piece.lock();
        auto d = weak.lock();
        if (owner && d) std::erase(owner->decorations_, d);
    };
    // The list entry goes at once here. Both callers hold the decoration in a list of their own,
    // so its node outlives the entry.
    if (!animated || !parent() || !director()) {
        forget();
        node.removeFromParent();
        return;
    }
    const float winHeight = director()->winSize().height;
    // Over to the node holding the piece, at the same place on screen and the same size.
    auto keep = node.shared_from_this();
    const engine::Vec2 world = node.worldPosition();
    node.removeFromParent(false);
    node.setPosition(parent()->convertToNodeSpace(world));
    // The node no longer inherits the piece's scale, so that is multiplied in.
    node.setScale(node.scaleX() * scaleX());
    parent()->addChild(keep, 5000);

    const bool tablet = engine::isTablet();
    const int spread = tablet ? 160 : 80;
    auto wholeFrom = [](int first, int count) {
        return int(engine::Random::uniform() * float(count)) + first;
    };
    const int dx1 = wholeFrom(-spread / 2, spread), dx2 = wholeFrom(-spread / 2, spread);
    const auto h = static_cast<std::uint32_t>(winHeight);
    // Between a quarter and just under half the window height: for 480, from 120 to 239.
    const float dy1 = std::trunc(winHeight / 4 + float(engine::Random::next32() % h) / 4);
    const float dy2 = std::trunc(winHeight / 4 + float(engine::Random::next32() % h) / 4);
    const float spin = float(engine::Random::next32() % 480) - 240;
    const engine::Vec2 p = node.position();
    // The curve swings sideways through two random points and ends below where it began, a full
    // window height under the parent's origin.
    auto path = engine::eased(engine::BezierTo::create(2, {p.x + dx1, p.y - dy1},
                                                       {p.x + dx2, p.y - dy2}, {p.x, -winHeight}));
    // A shared pointer here would let the node's own action keep the node alive.
    engine::Node* raw = &node;
    node.runAction(
        engine::Sequence::create(engine::CallFunc::create(forget), path,
                                 engine::CallFunc::create([raw] { raw->removeFromParent(true); })));
    node.runAction(engine::RotateBy::create(2, spin));
}

void GarmentPiece::saveDecorations() {
    // The opposite sign to the shift in checkIfDecorationsShouldFallOff(): a content height of 200
    // and a piece of 240 move each position up by 40.
    const float toMask = pieceSize().height - contentSize().height;
    for (const auto& d : decorations_) {
        engine::Vec2 p = d->positionOnWorkBench();
        // Written back over the old value, so calling this twice without resetting the positions
        // shifts them twice.
        d->setPositionOnWorkBench({p.x, p.y + toMask});
    }
}

}  // namespace game
