/*
 * Carries a print from its shelf swatch to the garment and, when asked, draws it into a texture. A
 * drag loads the full-size image, moves the print to the room's lift node, and swaps swatch and
 * full print as it crosses the shelf's pattern edge. Letting go below that edge sends it home.
 * Letting go elsewhere waits for a running growth, hangs the print on the current board's old
 * pattern and, after a short delay, makes it the board's draggable print in place of the previous
 * one. The two scaled flags tell which look is current, and tagged actions tell whether a change
 * is still running.
 */
#include "game/workbench/ShelfItemPattern.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/actions/Actions.h"
#include "engine/gl/GLProgram.h"
#include "engine/textures/SpriteFrameCache.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"
#include "game/render/QKFileUtils.h"
#include "game/render/QKRenderUtils.h"
#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfPage.h"
#include "game/state/GameManager.h"
#include "game/workbench/BenchRoom.h"
#include "game/workbench/GarmentContainer.h"
#include "game/workbench/OldPattern.h"
#include "game/workbench/ScrollableWorkSurface.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundEngine.h"

namespace game {

namespace {

// A lifted swatch takes its thumb scale times this: 1 becomes 1.3, both when it is picked up and
// when a full print shrinks back during a drag.
constexpr float kLiftGrowth = 1.3f;
constexpr float kStepTime = 0.1f;
constexpr float kFrameTime = 0.01f;
constexpr float kScaleSoundLinger = 0.15f;
// Seconds between two looks at whether the growth has ended, when a print is let go while still
// growing.
constexpr double kGrowthRetry = 0.005;
constexpr double kReplaceDelay = 0.05;

// Cuts at the last dot, so "dots.v2.png" gives "dots.v2"; a name without a dot comes back whole.
std::string withoutExtension(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Wraps a frame switch as an action, so it can stand inside a sequence. A null frame gives an
// animation with no frames, which lets callers pass on a failed lookup.
std::shared_ptr<engine::FiniteTimeAction> showFrame(std::shared_ptr<engine::SpriteFrame> frame) {
    std::vector<std::shared_ptr<engine::SpriteFrame>> frames;
    if (frame) frames.push_back(std::move(frame));
    return engine::Animate::create(engine::Animation::create(std::move(frames), kFrameTime));
}

// Returns null, after a warning, when the frame is not cached or there is no director; callers
// must cope with that.
std::shared_ptr<engine::SpriteFrame> cachedFrame(const std::string& name) {
    auto* director = engine::Director::current();
    auto frame = director ? director->spriteFrameCache().spriteFrameByName(name) : nullptr;
    if (!frame) platform::logWarning("Game", "Print: no sprite frame %s", name.c_str());
    return frame;
}

// A point of the world in the space the shelf's own tests take: its parent's.
engine::Vec2 inShelfParent(const Shelf& shelf, engine::Vec2 world) {
    return shelf.parent() ? shelf.parent()->convertToNodeSpace(world) : world;
}

}  // namespace

// The sound loops, so it has to be stopped here, and the image's cache entries are dropped along
// with the item.
ShelfItemPattern::~ShelfItemPattern() {
    stopScaleSound();
    unloadFullSizeImage();
}

std::shared_ptr<ShelfItemPattern> ShelfItemPattern::create(const std::string& thumbName,
                                                           const std::string& thumbShadowName,
                                                           const std::string& textureName,
                                                           const std::shared_ptr<ShelfRoom>& room) {
    auto item = std::make_shared<ShelfItemPattern>();
    item->initWithThumbName(thumbName, thumbShadowName, textureName, room);
    return item;
}

// This form leaves textureName_ empty, so loadFullSizeImage() succeeds only if a full-size image
// has already been set.
std::shared_ptr<ShelfItemPattern> ShelfItemPattern::create(
    const std::string& thumbName, const std::string& thumbShadowName,
    std::shared_ptr<engine::Texture2D> texture, const std::shared_ptr<ShelfRoom>& room) {
    auto item = std::make_shared<ShelfItemPattern>();
    item->initWithThumbName(thumbName, thumbShadowName, std::move(texture), room);
    return item;
}

void ShelfItemPattern::initWithThumbName(const std::string& thumbName,
                                         const std::string& thumbShadowName,
                                         const std::string& textureName,
                                         const std::shared_ptr<ShelfRoom>& room) {
    ShelfItem::initWithThumbName(thumbName, thumbShadowName, std::shared_ptr<engine::Texture2D>(),
                                 room);
    commonInit(thumbName, room);
    textureName_ = textureName;
}

void ShelfItemPattern::initWithThumbName(const std::string& thumbName,
                                         const std::string& thumbShadowName,
                                         std::shared_ptr<engine::Texture2D> texture,
                                         const std::shared_ptr<ShelfRoom>& room) {
    ShelfItem::initWithThumbName(thumbName, thumbShadowName, std::move(texture), room);
    commonInit(thumbName, room);
}

// Shared by both init forms. The value -1 means "nothing remembered" for the last and previous
// scale and for the previous rotation. Both scaled flags start false: the print counts neither as
// grown nor as shrunk back, so the shrink branch of a drag cannot run before a growth.
void ShelfItemPattern::commonInit(const std::string& thumbName,
                                  const std::shared_ptr<ShelfRoom>& room) {
    setThumbName(thumbName);
    setRoom(room);
    shaderSimple_ = QKRenderUtils::shader(QKRenderUtils::kMoveablePattern);
    setScale(1);
    setThumbScale(1);
    setFullScale(isTabletWithRetina() ? 1.3f : 1.f);
    scaledToFullSize_ = false;
    scaledToShelfSize_ = false;
    lastScale_ = -1;
    previousScale_ = -1;
    previousRotation_ = -1;
    dragOpacity_ = 130;
    if (texture()) texture()->setAntiAliasTexParameters();
}

void ShelfItemPattern::onExit() {
    // Off stage the delayed stop never runs: a pinch cut short would loop on for good.
    stopScaleSound();
    ShelfItemWorkBench::onExit();
}

// Returns true at once if the image is already held. Otherwise it registers the sheet named after
// the texture ("dots.png" looks for "dots.plist") and asks for the frame by name. A missing sheet
// is no failure in itself, as the frame lookup still follows.
bool ShelfItemPattern::loadFullSizeImage() {
    if (fullSizeImage()) return true;
    if (textureName_.empty()) {
        platform::logWarning("Game", "Print %s has no full-size image to show",
                             thumbName().c_str());
        return false;
    }
    auto* director = engine::Director::current();
    if (!director) return false;
    const std::string sheet = QKFileUtils::fullName(withoutExtension(textureName_) + ".plist");
    // Remembered only when the sheet was really added, so that unloading removes just what this
    // item registered.
    if (!sheet.empty() && director->spriteFrameCache().addSpriteFramesWithFile(sheet)) {
        loadedSheet_ = sheet;
    }
    auto image = QKFileUtils::spriteWithSpriteFrameName(textureName_);
    if (!image || !image->texture()) {
        platform::logWarning("Game", "Failed to load the full-size image %s", textureName_.c_str());
        return false;
    }
    setFullSizeImage(std::move(image));
    return true;
}

// Undoes loadFullSizeImage() and can be called with nothing loaded. The caches are cleared by
// name, first the sheet, then the frame, then the texture under its full path, or under the bare
// name if no path is found. Without a texture name the caches are left alone, but the held image
// is still released.
void ShelfItemPattern::unloadFullSizeImage() {
    auto* director = engine::Director::current();
    if (director && !textureName_.empty()) {
        // Forgetting the sheet too lets the next lift read it again.
        if (!loadedSheet_.empty())
            director->spriteFrameCache().removeSpriteFramesFromFile(loadedSheet_);
        director->spriteFrameCache().removeSpriteFrameByName(textureName_);
        const std::string atlas = QKFileUtils::fullName(textureName_);
        director->textureCache().removeTextureForKey(atlas.empty() ? textureName_ : atlas);
    }
    loadedSheet_.clear();
    setFullSizeImage(nullptr);
}

// Releases the full-size images of prints listed on the shelf's pattern pages. The print being
// lifted may be among them, so dragBegan() calls this before loading its own image; the other way
// round would throw that image away again.
void ShelfItemPattern::cleanupUnusedPatterns() {
    auto shelf = layerShelf();
    if (!shelf) return;
    for (const auto& page : shelf->shelfPages()) {
        if (page->shelfType() != ShelfType::Patterns) continue;
        for (const auto& item : page->shelfItems()) {
            if (auto* print = dynamic_cast<ShelfItemPattern*>(item.get())) {
                print->unloadFullSizeImage();
            }
        }
    }
}

bool ShelfItemPattern::isGrowingOrShrinking() const {
    return getActionByTag(kPatternGrowActionTag) || getActionByTag(kPatternShrinkActionTag);
}

// A short pulse to 1.2 and back. Stopping all actions can cut off the fade-in of a fresh copy, so
// the opacity is set to full here or the swatch would stay half transparent.
void ShelfItemPattern::tap() {
    stopAllActions();
    setOpacity(255);
    runAction(engine::Sequence::create(engine::ScaleTo::create(kStepTime, 1.2f),
                                       engine::ScaleTo::create(kStepTime, thumbScale())));
}

void ShelfItemPattern::dragBegan(engine::Vec2 worldPoint, engine::Vec2 translation,
                                 int /*numberOfTouches*/) {
    // A second begin during the same drag is ignored; otherwise the translation and the board
    // scale would be applied twice.
    if (isDragging()) return;
    cleanupUnusedPatterns();
    previousScale_ = -1;
    previousRotation_ = -1;
    loadFullSizeImage();

    setIsDragging(true);
    setLastTouchPoint(worldPoint);
    // The pan has already moved the finger a little: the item catches up.
    setPosition(position() + engine::Vec2{translation.x, -translation.y});

    // isThumb() has to be read before it is cleared below: a swatch grows a little, while a print
    // from the board keeps its size on screen.
    if (isThumb()) {
        stopAllActions();
        runAction(engine::ScaleTo::create(kStepTime, thumbScale() * kLiftGrowth));
        platform::SoundEngine::shared().playEffect("detail_cloth.caf", 1, 0, 1);
    } else {
        setScale(scaleX() * boardScale());  // off the board: its size on screen
    }
    setIsThumb(false);

    auto room = this->room();
    if (!room) return;
    engine::Node& layer = room->liftNode();
    // Holds the item alive between leaving its parent and joining the layer.
    auto keep = self();
    // The position is converted while the print still hangs on its old parent, because its world
    // position depends on that parent.
    if (parent() != &layer) {
        setPosition(layer.convertToNodeSpace(worldPosition()));
    }
    setOpacity(static_cast<std::uint8_t>(dragOpacity_));
    removeFromParent(false);
    layer.addChild(keep, kLiftedPatternZOrder);
}

void ShelfItemPattern::zoomOrRotationBegan() {
    ShelfItemWorkBench::zoomOrRotationBegan();
    setOpacity(static_cast<std::uint8_t>(dragOpacity_));
}

void ShelfItemPattern::dragWithTranslation(engine::Vec2 translation, engine::Vec2 worldTouchPoint) {
    // The base class moves the print first, so the edge tests below see its new position.
    ShelfItemWorkBench::dragWithTranslation(translation, worldTouchPoint);
    auto page = this->page();
    auto* shelf = page && page->parent() ? dynamic_cast<Shelf*>(page->parent()->parent()) : nullptr;
    if (!shelf) return;
    const engine::Vec2 centre = inShelfParent(*shelf, worldPosition());
    const engine::Vec2 finger = inShelfParent(*shelf, worldTouchPoint);

    // Growing needs only the centre above the edge, while shrinking needs both centre and finger
    // below it. With the finger below and the centre above, a full print stays full, so it does
    // not flicker at the edge. If the image failed to load, the print stays a swatch.
    if (shelf->pointIsAbovePatternEdge(centre) && !scaledToFullSize_ && fullSizeImage()) {
        stopActionByTag(kPatternShrinkActionTag);
        scaleToThumbSizeAnimated(false);
        setOpacity(static_cast<std::uint8_t>(dragOpacity_));
        scaleToFullSizeAnimated(true);
        // Cleared after the call, as scaleToFullSizeAnimated() reads them for its targets.
        previousScale_ = -1;
        previousRotation_ = -1;
    } else if (shelf->pointIsBelowPatternEdge(finger) && shelf->pointIsBelowPatternEdge(centre) &&
               scaledToFullSize_ && !scaledToShelfSize_) {
        // Remembers the size and turn the user gave the print: pinched to 1.6 and turned by 30, it
        // grows back to 1.6 and 30 when it leaves the shelf again. During a growth or shrink the
        // values are in-between ones and are not kept.
        if (!isGrowingOrShrinking()) {
            previousScale_ = scaleX();
            previousRotation_ = rotation();
        }
        stopActionByTag(kPatternGrowActionTag);
        // Ends any growth at its full size and frame, so the shrink starts from a complete print.
        scaleToFullSizeAnimated(false);
        scaleToThumbSizeAnimated(true);
        // The swatch is much smaller than the print, so it is centred on the finger instead of
        // staying at the old centre.
        setPosition(parent() ? parent()->convertToNodeSpace(worldTouchPoint) : worldTouchPoint);
    }
}

// Swaps to the full frame at kSwitchScale and goes on to the remembered size and turn, or to
// fullScale() and 0 if none is remembered. If the image cannot be loaded, nothing changes, flags
// included.
void ShelfItemPattern::scaleToFullSizeAnimated(bool animated) {
    if (!loadFullSizeImage()) return;
    stopAllActions();
    setScale(kSwitchScale);
    const float scale = previousScale_ != -1 ? previousScale_ : fullScale();
    const float turn = previousRotation_ != -1 ? previousRotation_ : 0;
    auto frame = fullSizeImage()->displayFrame();
    auto texture = fullSizeImage()->texture();
    if (animated) {
        auto grow = engine::Sequence::create(
            showFrame(frame),
            engine::Spawn::create(engine::ScaleTo::create(kStepTime, scale),
                                  engine::RotateTo::create(kStepTime, turn)),
            engine::CallFunc::create([texture] { texture->setAntiAliasTexParameters(); }));
        // dragEndedOnTarget() looks for this tag to hold back a drop, and allowsScaling() to
        // refuse a pinch.
        grow->setTag(kPatternGrowActionTag);
        runAction(grow);
        platform::SoundEngine::shared().playEffect("detail_cloth_grow.caf", 1, 0, 1);
    } else {
        setDisplayFrame(frame);
        setScale(scale);
        setRotation(turn);
        texture->setAntiAliasTexParameters();
    }
    // The flags change when the animation starts, not when it ends; isGrowingOrShrinking() covers
    // the time between.
    scaledToFullSize_ = true;
    scaledToShelfSize_ = false;
    setIsThumb(false);
}

// The animated form shrinks to kSwitchScale, shows the swatch and then jumps, with a zero-length
// step, to the lifted size, turning upright meanwhile. The immediate form goes to the plain thumb
// scale.
void ShelfItemPattern::scaleToThumbSizeAnimated(bool animated) {
    auto thumb = cachedFrame(thumbName());
    if (animated) {
        auto shrink = engine::Spawn::create(
            engine::Sequence::create(engine::ScaleTo::create(kStepTime, kSwitchScale),
                                     showFrame(thumb),
                                     engine::ScaleTo::create(0, thumbScale() * kLiftGrowth)),
            engine::RotateTo::create(kStepTime, 0));
        shrink->setTag(kPatternShrinkActionTag);
        runAction(shrink);
        platform::SoundEngine::shared().playEffect("detail_cloth_shrink.caf", 1, 0, 1);
    } else {
        setRotation(0);
        setScale(thumbScale());
        if (thumb) setDisplayFrame(thumb);
    }
    setIsThumb(true);
    scaledToFullSize_ = false;
    scaledToShelfSize_ = true;
}

// A pinch during the change of size would compete with the running scale action, so it has to
// wait.
bool ShelfItemPattern::allowsScaling() const {
    return scaledToFullSize_ && !isGrowingOrShrinking();
}

bool ShelfItemPattern::allowsRotation() const {
    return allowsScaling();
}

// The limits are multiplied by boardScale(), as is the scale of a print lifted off the board: with
// a board scale of 2, the lower limit 0.27 becomes 0.54.
float ShelfItemPattern::minScale() const {
    return (isTabletWithRetina() ? 0.2025f : 0.27f) * boardScale();
}

float ShelfItemPattern::maxScale() const {
    return (isTabletWithRetina() ? 3.04f : 1.9f) * boardScale();
}

// The argument is the new scale itself, not a factor, and it is not clamped here.
void ShelfItemPattern::scaleBy(float scale) {
    setScale(scale);
    setScaleSoundVolume();
}

// Scale 1 gives 0.75, and scale 2 gives 0.1 before the floor is applied. From about 2.15 the line
// falls to zero or below, where kMinPitch takes over.
float ShelfItemPattern::getPitchFromScale(float scale) {
    // Large prints sound lower, but a pitch of zero or below is no sound at all.
    return std::max(kMinPitch, scale * -0.65f + 1.4f);
}

// Called at each pinch step. It cancels the pending stop and sets a new one, so the loop sounds
// while steps keep coming and ends 0.15 seconds after the last.
void ShelfItemPattern::setScaleSoundVolume() {
    stopActionByTag(kScaleSoundStopActionTag);
    const float scale = scaleX();
    if (!scaleSound_) {
        scaleSound_ = platform::SoundEngine::shared().createSource("detail_obj_scale.caf");
        scaleSound_->setLooping(true);
        scaleSound_->setPitch(getPitchFromScale(scale));
        scaleSound_->setGain(0);
        scaleSound_->play();
    }
    if (lastScale_ == -1) lastScale_ = scale;
    // Taking the larger over the smaller makes growing and shrinking equally loud. Going from 1 to
    // 1.05 is a change of 0.05, and 200 times its square gives a target of 0.5. Equal scales, or
    // one at or below zero, count as no change and give the lowest target, 0.07.
    const float larger = std::max(scale, lastScale_);
    const float smaller = std::min(scale, lastScale_);
    const float change = larger == smaller || smaller <= 0 ? 0 : larger / smaller - 1;
    const float target = std::clamp(200 * change * change, 0.07f, 0.7f);
    const float gain = scaleSound_->gain();
    // Moves halfway to the target, a little further when rising and lower still when falling. From
    // gain 0.1 to target 0.5 it is 0.3 times 1.2, so 0.36, which avoids a hard jump in loudness.
    float next = (gain + target) / 2;
    if (gain < target) {
        next *= 1.2f;
    } else if (gain > target) {
        next *= 0.833f;
    }
    scaleSound_->setPitch(getPitchFromScale(scale));
    scaleSound_->setGain(next);

    // The item holds the action, so a strong pointer in the callback would keep the item alive
    // through its own action.
    std::weak_ptr<ShelfItemPattern> weak = selfPattern();
    auto stop = engine::Sequence::create(engine::DelayTime::create(kScaleSoundLinger),
                                         engine::CallFunc::create([weak] {
                                             if (auto item = weak.lock()) item->stopScaleSound();
                                         }));
    stop->setTag(kScaleSoundStopActionTag);
    runAction(stop);
    lastScale_ = scale;
}

void ShelfItemPattern::stopScaleSound() {
    if (!scaleSound_) return;
    scaleSound_->stop();
    scaleSound_.reset();
}

// The point is in the parent's space, as the bounding box is, while the surface and board tests
// take world points. A nearby button takes the touch first, and with a current board a point must
// also pass its shadow test.
bool ShelfItemPattern::containsPoint(engine::Vec2 point) const {
    const engine::Vec2 world = parent() ? parent()->convertToWorldSpace(point) : point;
    auto surface = workSurface();
    if (surface && surface->containsButtonNearbyPoint(world)) return false;
    auto board = currentBoard();
    if (board && !board->collisionWithShadow(world)) return false;
    return boundingBox().containsPoint(point);
}

void ShelfItemPattern::dragEnded() {
    // A drop waiting for the growth to end is already on its way: asked again, it finishes once.
    if (!isDragging() || dropWaiting_) return;
    // A growth still running keeps the targets it was built with, so clearing these does not
    // disturb it.
    previousScale_ = -1;
    previousRotation_ = -1;
    stopActionByTag(kScaleSoundStopActionTag);
    stopScaleSound();
    lastScale_ = -1;

    // A print that is not full size never left the shelf's rectangle (it grows as soon as its
    // centre does): it goes home, whatever the finger did.
    auto shelf = layerShelf();
    bool inShelf = !scaledToFullSize_;
    if (!inShelf && shelf) {
        // Both the last touch and the centre must be below the edge. A full print whose centre is
        // still above it lands on the board even if the finger is over the shelf.
        inShelf = shelf->pointIsBelowPatternEdge(inShelfParent(*shelf, lastTouchPoint())) &&
                  shelf->pointIsBelowPatternEdge(inShelfParent(*shelf, worldPosition()));
    }
    if (inShelf) {
        dragEndedInShelf();
    } else {
        dragEndedOutsideShelf();
    }
}

void ShelfItemPattern::dragEndedOutsideShelf() {
    // A print has no drop area: anywhere off the shelf is on the board.
    dragEndedOnTarget();
}

void ShelfItemPattern::dragEndedOnTarget() {
    // The scale is carried over to the board below, so it must be final; while the print grows,
    // the drop is put off and tried again.
    if (getActionByTag(kPatternGrowActionTag)) {
        if (dropWaiting_) return;
        dropWaiting_ = true;
        std::weak_ptr<ShelfItemPattern> weak = selfPattern();
        registrations().callAfter(kGrowthRetry, [weak] {
            auto item = weak.lock();
            if (!item) return;
            // Cleared before the retry, which would otherwise return at the waiting test and leave
            // the print in the air.
            item->dropWaiting_ = false;
            item->dragEndedOnTarget();
        });
        return;
    }
    auto board = currentBoard();
    const auto& pattern = board ? board->oldPattern() : nullptr;
    if (!pattern) {
        platform::logWarning("Game", "Print %s let go with no board to lie on: it goes home",
                             thumbName().c_str());
        dragMissedTarget();
        return;
    }
    ShelfItemWorkBench::dragEndedOnTarget();
    GameManager::sharedManager().didAlterGarment = true;

    auto keep = selfPattern();
    // Read before the print leaves its parent, then turned into the pattern's space, so the print
    // stays where it was let go.
    const engine::Vec2 world = worldPosition();
    removeFromParent(false);
    setOpacity(255);
    setPosition(pattern->convertToNodeSpace(world));
    // Dividing by the pattern's scale keeps the size on screen: 0.8 on a pattern scaled to 0.5
    // becomes 1.6.
    setScale(scaleX() / pattern->scaleX());
    pattern->addChild(keep, kOnBoardZOrder);
    // The current board may change before the delayed step runs, so the one landed on is
    // remembered.
    landedOn_ = board;

    std::weak_ptr<ShelfItemPattern> weak = keep;
    registrations().callAfter(kReplaceDelay, [weak] {
        if (auto item = weak.lock()) item->replaceOldDraggablePattern();
    });
}

// Second half of a drop: puts the print in the board's lists and retires the one before it. If the
// remembered board is gone, the current one takes its place.
void ShelfItemPattern::replaceOldDraggablePattern() {
    auto keep = selfPattern();
    auto board = landedOn_.lock();
    landedOn_.reset();
    if (!board) board = currentBoard();
    if (!board) {
        // No board would list it: it goes home rather than lie where nothing finds it.
        platform::logWarning("Game", "Print %s landed with no board to lie on: it goes home",
                             thumbName().c_str());
        dragMissedTarget();
        return;
    }
    // A first drop leaves a fresh swatch in its place on the shelf.
    if (!board->hasLooseItem(this)) createIdenticalItem();
    // The copy above is made first, because createIdenticalItem() needs the print's page.
    if (auto shelf = layerShelf()) shelf->removeItem(this);
    // At the bottom of the board's loose items, under its decorations.
    board->removeLooseItem(this);
    // Removed and added again, a print already listed moves to the bottom instead of being listed
    // twice.
    board->addLooseItem(keep, 0);
    auto previous = board->draggablePattern();
    if (previous && previous != keep) {
        // Runs while the board still names the previous print as its draggable one; that changes
        // only below.
        if (auto* bench = benchRoom()) bench->renderNewPatternOntoOldPatterns(*board);
        board->removeLooseItem(previous.get());
    }
    board->setDraggablePattern(keep);
    leaveBoardsOtherThan(board.get());
    // The landing let go of the print already. A finger may have lifted it again since (two
    // wheel gestures can follow each other that closely): that drag is not this drop's to end.
}

// Does nothing unless this print is the board's draggable one, so another print there is left as
// it is.
void ShelfItemPattern::leaveBoard(GarmentContainer& board) {
    if (board.draggablePattern().get() != this) return;
    board.setDraggablePattern(nullptr);
    board.removeLooseItem(this);
}

void ShelfItemPattern::snapBackToHome() {
    ShelfItemWorkBench::snapBackToHome();
    runAction(showFrame(cachedFrame(thumbName())));
    // It flies home as a swatch: lifted again, it grows afresh.
    scaledToFullSize_ = false;
    scaledToShelfSize_ = true;
    // With null no board is excepted, so the print is given up by all of them.
    leaveBoardsOtherThan(nullptr);
}

// Puts a fresh swatch at this print's home position on the same page and fades it in after a short
// wait. Returns null without a thumb name or a page; an empty texture name is only logged.
std::shared_ptr<ShelfItemWorkBench> ShelfItemPattern::createIdenticalItem() {
    if (thumbName().empty()) return nullptr;
    if (textureName_.empty()) platform::logWarning("Game", "Texture name is nil");
    auto page = this->page();
    if (!page) {
        platform::logWarning("Game", "Print %s has no page to put a copy on", thumbName().c_str());
        return nullptr;
    }
    auto copy = create(thumbName(), thumbShadowName(), textureName_, room());
    copy->setPosition(homePosition());
    copy->setHomePosition(homePosition());
    page->addItem(copy);
    copy->setOpacity(0);
    copy->runAction(engine::Sequence::create(engine::DelayTime::create(0.05f),
                                             engine::FadeTo::create(0.3f, 255)));
    return copy;
}

// Bakes what the print shows at the moment into the target, at its position, scale and turn. The
// position must therefore be in the space of the sprite that owns the target.
void ShelfItemPattern::renderOntoTexture(const engine::Texture2D& target) {
    auto* director = engine::Director::current();
    if (!director) return;
    const auto& source = texture();
    if (!source) {
        platform::logWarning("Game", "Print %s has no texture to bake", thumbName().c_str());
        return;
    }
    auto& renderer = director->renderer();
    const float scale = director->contentScaleFactor();
    const float targetHeight = target.contentSize(scale).height;
    const engine::Size size = contentSize();
    // The shown part of the texture: for prints and photos, all of it.
    const engine::Rect shown = textureRect();
    const engine::Size pixels{static_cast<float>(source->pixelsWide()),
                              static_cast<float>(source->pixelsHigh())};
    // Points times the content scale are pixels, and divided by the texture's size they become
    // fractions: 100 points at scale 2 in a 400 pixel wide texture give 0.5.
    const engine::Rect texCoords(
        shown.origin.x * scale / pixels.width, shown.origin.y * scale / pixels.height,
        shown.size.width * scale / pixels.width, shown.size.height * scale / pixels.height);
    renderer.pushMatrix();
    // The target's rows run down from its top, so the print is placed upside down in it and
    // its clockwise turn on screen is an anticlockwise one here.
    renderer.translate(position().x, targetHeight - position().y);
    // The quad is centred on the origin, so it turns about its own centre, is then scaled and last
    // moved into place.
    renderer.scale(scaleX(), scaleY());
    renderer.rotateZ(-rotation());
    // The source colour is weighted by its alpha here, whereas flat decorations are blended with
    // GL_ONE, as suits premultiplied colour.
    QKRenderUtils::renderTexture(*source, target, texCoords,
                                 {-size.width / 2, -size.height / 2, size.width, size.height}, 0,
                                 shaderSimple_, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    renderer.popMatrix();
}

}  // namespace game
