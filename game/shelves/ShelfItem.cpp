/*
 * Carries an item through a drag: out of its page into the room's lift node, along with the
 * finger, and on release either back towards its page or on to dragEndedOutsideShelf. The way back
 * puts the item in the shelf's page container and runs three actions side by side; the last to
 * finish calls finishedSnapBack, which returns the item to its page if the spot is still free.
 * isDragging_ stays set from dragBegan until then, so these methods accept no new drag while the
 * item is travelling home.
 */
#include "game/shelves/ShelfItem.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/actions/Actions.h"
#include "engine/textures/SpriteFrameCache.h"
#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfPage.h"
#include "game/shelves/ShelfRoom.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundEngine.h"

namespace game {

namespace {

// These sizes are used as they stand, without the page unit that the shelf applies to its own.
constexpr float kMinHitSide = 44;
constexpr float kSmallThumb = 50;
constexpr float kAboveFinger = 44;
constexpr float kGrowTime = 0.2f;

std::shared_ptr<engine::SpriteFrame> frameNamed(const std::string& name) {
    auto* director = engine::Director::current();
    // Without a director the result is null and logged, just as for an unknown name.
    auto frame = director ? director->spriteFrameCache().spriteFrameByName(name) : nullptr;
    if (!frame) platform::logWarning("Game", "Shelf item: no sprite frame %s", name.c_str());
    return frame;
}

// Runs `action` eased, then counts one completion.
std::shared_ptr<engine::FiniteTimeAction> easedThen(std::shared_ptr<engine::ActionInterval> action,
                                                    std::function<void()> done) {
    // If the action is stopped early, `done` is never called, so a count waiting for it stays
    // incomplete.
    return engine::Sequence::create(engine::eased(std::move(action)),
                                    engine::CallFunc::create(std::move(done)));
}

}  // namespace

ShelfItem::~ShelfItem() = default;

std::shared_ptr<ShelfItem> ShelfItem::create(const std::string& thumbName,
                                             const std::string& thumbShadowName,
                                             const std::string& fullSizeName,
                                             const std::shared_ptr<ShelfRoom>& room) {
    auto item = std::make_shared<ShelfItem>();
    item->initWithThumbName(thumbName, thumbShadowName, fullSizeName, room);
    return item;
}

void ShelfItem::initWithThumbName(const std::string& thumbName, const std::string& thumbShadowName,
                                  const std::string& fullSizeName,
                                  const std::shared_ptr<ShelfRoom>& room) {
    if (auto frame = frameNamed(thumbName)) setDisplayFrame(frame);
    room_ = room;
    fullSizeName_ = fullSizeName;
    thumbShadowName_ = thumbShadowName;
    thumbName_ = thumbName;
    isDragging_ = false;
    isThumb_ = true;
    thumbScale_ = 0.85f;
    fullScale_ = 1.24f;
    setScale(thumbScale_);
    sortIndex_ = 0;
}

void ShelfItem::initWithThumbName(const std::string& thumbName, const std::string& thumbShadowName,
                                  std::shared_ptr<engine::Texture2D> texture,
                                  const std::shared_ptr<ShelfRoom>& room) {
    if (auto frame = frameNamed(thumbName)) setDisplayFrame(frame);
    room_ = room;
    // A null texture leaves fullSizeImage_ as it was.
    if (texture) fullSizeImage_ = engine::Sprite::createWithTexture(std::move(texture));
    thumbShadowName_ = thumbShadowName;
    isDragging_ = false;
    isThumb_ = true;
}

std::shared_ptr<Shelf> ShelfItem::layerShelf() const {
    auto room = this->room();
    return room ? room->shelf() : nullptr;
}

bool ShelfItem::isTabletWithRetina() const {
    auto* director = engine::Director::current();
    return director && director->isTablet() && director->contentScaleFactor() == 2;
}

void ShelfItem::moveToLiftNode() {
    auto room = this->room();
    if (!room) return;
    engine::Node& lift = room->liftNode();
    if (parent() == &lift) return;
    // Holds the item across the change of parent, as the old parent may own the last reference.
    auto keep = self();
    // The world position has to be read while the item is still under its old parent.
    const engine::Vec2 world = worldPosition();
    setPosition(lift.convertToNodeSpace(world));
    // Passing false keeps running actions, including the growth dragBegan has just started.
    removeFromParent(false);
    lift.addChild(keep, kLiftedZOrder);
}

void ShelfItem::dragBegan(engine::Vec2 worldPoint, engine::Vec2 /*translation*/,
                          int numberOfTouches) {
    if (isDragging_) return;
    isDragging_ = true;
    lastTouchPoint_ = worldPoint;

    const engine::Vec2 point = parent() ? parent()->convertToNodeSpace(worldPoint) : worldPoint;
    // A thumbnail is measured at the size it will grow to, not at its present scale.
    const float scale = isThumb_ ? fullScale_ : scaleX();
    const engine::Size size = contentSize();
    if (numberOfTouches == 1 &&
        (size.width * scale < kSmallThumb || size.height * scale < kSmallThumb)) {
        // Puts a small item at a fixed offset from a single finger: a height of 20 at scale 1.24
        // gives 44 - 24.8 = 19.2 points above the touch. With more fingers it stays where it is.
        setPosition({point.x, point.y + kAboveFinger - size.height * scale});
    }
    if (isThumb_) {
        stopAllActions();
        runAction(engine::eased(engine::ScaleTo::create(kGrowTime, fullScale_)));
    }
    // Cleared after both uses above; a later drag of an item that never went home then keeps its
    // scale.
    isThumb_ = false;
    // Comes last because the position above was set in the old parent's space, which this call
    // converts.
    moveToLiftNode();
}

void ShelfItem::dragWithTranslation(engine::Vec2 translation, engine::Vec2 worldTouchPoint) {
    // Adding the change, rather than jumping to the touch, preserves the offset between finger and
    // item.
    setPosition(position() + translation);
    lastTouchPoint_ = worldTouchPoint;
}

void ShelfItem::dragEnded() {
    if (!isDragging_) {
        platform::logWarning("Game", "Already stopped dragging!");
        return;
    }
    const engine::Vec2 world = worldPosition();
    const engine::Size size = contentSize();
    const engine::Vec2 anchor = anchorPoint();
    // The box uses the unscaled content size, so an enlarged item is tested at its natural size.
    const engine::Rect rect(world.x - size.width * anchor.x, world.y - size.height * anchor.y,
                            size.width, size.height);
    auto shelf = layerShelf();
    // With the room or shelf gone, the drop counts as outside.
    if (shelf && shelf->intersectsRect(rect)) {
        dragEndedInShelf();
    } else {
        dragEndedOutsideShelf();
    }
}

void ShelfItem::moveToPageContainer() {
    auto keep = self();
    auto shelf = layerShelf();
    auto room = this->room();
    // Done before the shelf check, so the room forgets the loose item even when there is no shelf
    // to return to.
    if (room) room->removeLooseItem(this);
    if (!shelf) return;
    const engine::Vec2 world = worldPosition();
    const auto& container = shelf->pageContainer();
    setPosition(container->convertToNodeSpace(world));
    removeFromParent(false);
    // The item must leave the pages' lists, or the thumbnail checks that follow would find the
    // item itself and treat its spot as refilled.
    shelf->removeItem(this);
    container->addChild(keep);
}

void ShelfItem::dragEndedInShelf() {
    // The room is told only once the item is in the page container, and the flight starts after
    // that.
    moveToPageContainer();
    if (auto room = this->room()) room->shelfItemReturning(*this);
    snapBackToHome();
}

void ShelfItem::dragMissedTarget() {
    platform::logDebug("Game", "Missed target");
    moveToPageContainer();
    snapBackToHome();
}

void ShelfItem::snapBackToHome() {
    stopAllActions();
    auto page = this->page();
    // A page sits two levels below its shelf, with the page container in between. A detached page
    // gives null and leads to the fade.
    auto* shelf = page && page->parent() ? dynamic_cast<Shelf*>(page->parent()->parent()) : nullptr;
    if (shelf && shelf->pageIsVisible(page.get()) && !page->containsItemWithThumbnail(thumbName_)) {
        // homePosition_ is in the menu container's space while the item is under another parent,
        // so the target travels in world coordinates.
        flyHome(page->menuContainer()->convertToWorldSpace(homePosition_));
    } else {
        fadeOutHome();
    }
    // Set without waiting for the animation; the next dragBegan will grow the item again.
    isThumb_ = true;
}

void ShelfItem::flyHome(engine::Vec2 worldTarget) {
    const engine::Vec2 target = parent() ? parent()->convertToNodeSpace(worldTarget) : worldTarget;
    const float distance = (target - position()).length();
    // 0.06 seconds for each 100 points, but at least 0.2: a distance of 500 takes 0.3, and
    // anything under about 333 takes 0.2.
    const float time = std::max(0.2f, distance / 100 * 0.06f);
    // The three copies of `done` share this one counter, so the work below runs once, on the third
    // completion. A fourth action would need the 3 changed.
    auto count = std::make_shared<int>(0);
    std::weak_ptr<ShelfItem> weak = self();
    auto done = [weak, count] {
        // The locked pointer also keeps the item alive while finishedSnapBack removes it from its
        // parent.
        auto item = weak.lock();
        if (!item || ++*count != 3) return;
        item->finishedSnapBack();
        item->setOpacity(255);
        item->setVisible(true);
    };
    runAction(easedThen(engine::ScaleTo::create(time + 0.05f, thumbScale_), done));
    runAction(easedThen(engine::MoveTo::create(time, target), done));
    runAction(easedThen(engine::RotateTo::create(time, 0), done));
    setOpacity(255);
}

void ShelfItem::fadeOutHome() {
    platform::SoundEngine::shared().playEffect("detail_deco_pickup_soft.caf", 1.0f, 0, 0.7f);
    if (!isRunning()) {
        // Off stage its actions would never run: it settles at once.
        setScale(thumbScale_);
        setRotation(0);
        setVisible(true);
        finishedSnapBack();
        return;
    }
    auto count = std::make_shared<int>(0);
    std::weak_ptr<ShelfItem> weak = self();
    auto done = [weak, count] {
        auto item = weak.lock();
        if (!item || ++*count != 3) return;
        item->setScale(item->thumbScale());
        item->setRotation(0);
        item->setVisible(true);
        item->finishedSnapBack();
    };
    runAction(easedThen(engine::ScaleTo::create(0.55f, thumbScale_), done));
    // The fade leaves the opacity at 0; finishedSnapBack restores it only if the item goes back to
    // its page.
    runAction(easedThen(engine::FadeTo::create(0.5f, 0), done));
    runAction(easedThen(engine::RotateTo::create(0.5f, 0), done));
}

void ShelfItem::finishedSnapBack() {
    isDragging_ = false;
    // Without this reference the removal below could destroy the item in the middle of the method.
    auto keep = self();
    removeFromParent(true);
    auto page = this->page();
    // Asked again because the spot may have been refilled during the animation. In that case the
    // item stays without a parent and is freed unless something else holds it.
    if (page && !page->containsItemWithThumbnail(thumbName_)) {
        page->addItem(keep);
        // Needed because the position was last expressed in the page container's space.
        setPosition(homePosition_);
        setOpacity(255);
    }
}

bool ShelfItem::containsPoint(engine::Vec2 point) const {
    engine::Rect box = boundingBox();
    if (box.size.width < kMinHitSide) {
        // Widens equally on both sides: a box 30 wide at x = 100 becomes 44 wide at x = 93.
        box.origin.x -= (kMinHitSide - box.size.width) / 2;
        box.size.width = kMinHitSide;
    }
    if (box.size.height < kMinHitSide) {
        box.origin.y -= (kMinHitSide - box.size.height) / 2;
        box.size.height = kMinHitSide;
    }
    return box.containsPoint(point);
}

void ShelfItem::rotateByDegrees(float degrees) {
    setRotation(rotation() + degrees);
}

void ShelfItem::scaleBy(float scale) {
    setScale(scale);
}

float ShelfItem::boardScale() const {
    auto room = this->room();
    return room ? room->boardScale() : 1;
}

// These limits are only reported; scaleBy does not apply them. A board scale of 0.5 gives 0.425 to
// 0.9, or 0.35 at the lower end on a tablet with a content scale of 2.
float ShelfItem::minScale() const {
    return (isTabletWithRetina() ? 0.7f : 0.85f) * boardScale();
}

float ShelfItem::maxScale() const {
    return 1.8f * boardScale();
}

}  // namespace game
