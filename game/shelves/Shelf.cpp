/*
 * Slides a container of equally sized pages behind a clip rectangle and keeps one index as the
 * selected page. During a drag the container is moved directly, and the place where the latest
 * direction of travel began is remembered. When the drag ends, that place and the final velocity
 * decide a target index, and selectPage moves the container and the dots there. Hit tests on items
 * ask the selected page alone, while removing an item searches the pages in turn. initWithPages
 * creates the container and the dots, so it comes before any paging.
 */
#include "game/shelves/Shelf.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/actions/Actions.h"
#include "engine/gl/GL.h"
#include "engine/nodes/Sprite.h"
#include "game/render/QKGeometryUtils.h"
#include "game/shelves/ShelfItem.h"
#include "game/shelves/ShelfPage.h"
#include "game/shelves/ShelfPageCamera.h"
#include "game/state/GameManager.h"
#include "game/state/Launches.h"
#include "platform/sound/SoundEngine.h"

namespace game {

namespace {

// The lengths here are multiplied by ShelfPage::unit() where they are used, but kFlickSpeed and
// kSoundDistance are compared as they stand.
constexpr float kIndicatorThickness = 16;
constexpr float kTopBand = 20;
constexpr float kOvershoot = 20;
constexpr float kFlickSpeed = 100;
constexpr float kSoundDistance = 18;
constexpr float kSoundTime = 0.3f;
constexpr float kDotDelay = 0.3f;
constexpr float kPrintEdgeBand = 40;
// Scissor margins, in pixels whatever the screen's scale.
constexpr float kScissorBelow = 50;
constexpr float kScissorFloor = 40;
constexpr float kScissorAround = 10;

}  // namespace

std::shared_ptr<Shelf> Shelf::create(std::vector<std::shared_ptr<ShelfPage>> pages, bool vertical) {
    // The shelf must be owned by a shared_ptr, because selectPage takes weak_from_this() for its
    // completion callback.
    auto shelf = std::make_shared<Shelf>();
    shelf->initWithPages(std::move(pages), vertical);
    return shelf;
}

engine::Size Shelf::pageSize() const {
    // An empty shelf reports a default Size, which keeps front() from being called on an empty
    // vector.
    return shelfPages_.empty() ? engine::Size() : shelfPages_.front()->contentSize();
}

void Shelf::initWithPages(std::vector<std::shared_ptr<ShelfPage>> pages, bool vertical) {
    shelfPages_ = std::move(pages);
    selectedPage_ = 0;
    dots_.clear();
    vertical_ = vertical;
    previousVelocity_ = {};
    dragStartPoint_ = {};
    enabled_ = true;

    const float u = ShelfPage::unit();
    const engine::Size page = pageSize();
    const float count = static_cast<float>(shelfPages_.size());
    const engine::Size screen = engine::screenSize();
    pageContainer_ = engine::Node::create();
    pageIndicators_ = engine::Node::create();
    pageIndicators_->setAnchorPoint({0.5f, 0.5f});
    if (vertical_) {
        setContentSize({page.width + kIndicatorThickness * u, page.height});
        pageContainer_->setContentSize({page.width, page.height * count});
        // The anchor is the top edge, so the container's y is the height of the strip's top.
        // Starting at page.height puts page 0 exactly in the shelf's box, the same place
        // positionForPage(0) gives.
        pageContainer_->setAnchorPoint({0.5f, 1});
        pageContainer_->setPosition({page.width / 2, page.height});
        const float height = pageContainer_->contentSize().height;
        // Page tops run down from the container's top: three pages of height 200 have theirs at
        // 600, 400 and 200.
        for (std::size_t i = 0; i < shelfPages_.size(); ++i) {
            shelfPages_[i]->setAnchorPoint({0.5f, 1});
            shelfPages_[i]->setPosition(
                {page.width / 2, height - page.height * static_cast<float>(i)});
            pageContainer_->addChild(shelfPages_[i]);
        }
        addChild(pageContainer_);
        pageIndicators_->setContentSize({kIndicatorThickness * u, count * kDotSpacing * u});
        pageIndicators_->setPosition(
            {page.width + pageIndicators_->contentSize().width / 2, page.height / 2});
        addChild(pageIndicators_);
        // A vertical shelf makes no dots. dots_ stays empty, and selectPage then skips the
        // indicator animation.
        return;
    }

    // The shelf is as wide as all its pages together, not just the one on screen, and rectInParent
    // inherits that width.
    setContentSize({page.width * count, page.height});
    pageContainer_->setContentSize(contentSize());
    pageContainer_->setAnchorPoint({0, 0.5f});
    // Centres page 0 on the screen: a 400 wide page on a 480 wide screen starts at x = 40.
    pageContainer_->setPosition({(screen.width - page.width) / 2, page.height / 2});
    for (std::size_t i = 0; i < shelfPages_.size(); ++i) {
        shelfPages_[i]->setAnchorPoint({0.5f, 0.5f});
        shelfPages_[i]->setPosition(
            {page.width / 2 + page.width * static_cast<float>(i), page.height / 2});
        pageContainer_->addChild(shelfPages_[i]);
    }
    addChild(pageContainer_);

    const bool tablet = engine::isTablet();
    // Extra lift of the dot row for two particular screen heights; others keep 0.
    float e = 0;
    if (!tablet && screen.height == 480) e = 8;
    if (tablet && screen.height == 960) e = 16;
    pageIndicators_->setContentSize({count * kDotSpacing * u, kIndicatorThickness * u});
    const engine::Size indicators = pageIndicators_->contentSize();
    pageIndicators_->setPosition({screen.width / 2, e + indicators.height / 2 + 10 * u});
    for (std::size_t i = 0; i < shelfPages_.size(); ++i) {
        // Each dot starts with the black frame. The white one appears through
        // animatePageIndicatorToPage, so page 0 is not lit until a page is selected.
        auto dot = engine::Sprite::createWithSpriteFrameName("DetailView_PageDotBlack.png");
        if (!dot) continue;
        dot->setAnchorPoint({0.5f, 0.5f});
        // Starting half a spacing in keeps the row symmetric: three dots sit at 9, 27 and 45 units
        // in a width of 54.
        dot->setPosition(
            {(kDotSpacing / 2 + kDotSpacing * static_cast<float>(i)) * u, indicators.height / 2});
        pageIndicators_->addChild(dot);
        dots_.push_back(dot);
    }
    addChild(pageIndicators_);
}

engine::Rect Shelf::scissorBox() const {
    auto* director = engine::Director::current();
    const float s = director ? director->contentScaleFactor() : 1;
    const float u = ShelfPage::unit();
    const engine::Size screen = engine::screenSize();
    if (!vertical_) {
        // Sideways the box is larger than the screen on every side, so nothing visible is cut off.
        const float around = kScissorAround * u;
        return {-around, -around, screen.width * s + 2 * around, screen.height * s + 2 * around};
    }
    // The shelf's own position is used as a screen position, which holds while its parent sits
    // unscaled at the screen's origin.
    const float bottom = position().y - contentSize().height * anchorPoint().y;
    // The extra margin goes below the shelf and the top edge stays on the shelf's top. With s = 2,
    // u = 1, bottom 100 and height 200, the box starts at 150 and is 450 high, ending at 600 = 2 *
    // 300.
    float y = s * bottom - kScissorBelow * u;
    float height = s * contentSize().height + kScissorBelow * u;
    // Raises the lower edge to the floor without moving the top: y = 20 and height 300 become y =
    // 40 and height 280.
    if (y < kScissorFloor * u) {
        const float top = y + height;
        y = kScissorFloor * u;
        height = top - y;
    }
    return {0, y, screen.width * s, height};
}

void Shelf::visit(engine::Renderer& renderer, const engine::Mat4& parentTransform) {
    // The push and pop must enclose the whole visit, so that the children are clipped and later
    // siblings are not.
    renderer.pushScissor(scissorBox());
    Node::visit(renderer, parentTransform);
    renderer.popScissor();
}

// Where the container must stand to show a page; the other axis keeps its current value. Vertical
// pages of height 200 give y = 200, 400, 600, and 400 wide pages on a 480 wide screen give x = 40,
// -360, -760. The index is not range checked.
engine::Vec2 Shelf::positionForPage(int index) const {
    const engine::Size page = pageSize();
    const engine::Vec2 at = pageContainer_ ? pageContainer_->position() : engine::Vec2();
    const float i = static_cast<float>(index);
    if (vertical_) return {at.x, page.height * i + page.height};
    return {(engine::screenSize().width - page.width) / 2 - page.width * i, at.y};
}

int Shelf::clampPage(int index) const {
    // With no pages lastPage() is -1, and std::clamp is undefined when its upper bound is below
    // the lower one; the max keeps the bounds in order.
    return std::clamp(index, 0, std::max(lastPage(), 0));
}

// The index is stored as given, without clamping, so callers pass a valid one and the page queries
// check the range of selectedPage_ themselves.
void Shelf::selectPage(int index, bool animated) {
    if (shelfPages_.empty()) return;
    // Must run before selectedPage_ changes, because it reads the old value to find the dot to
    // turn black.
    if (!dots_.empty()) animatePageIndicatorToPage(index, kDotDelay);
    const engine::Vec2 target = positionForPage(index);
    if (!animated) {
        // The direct jump plays no sound and does not call pageShown, so the camera hop follows
        // animated moves only.
        pageContainer_->setPosition(target);
    } else {
        const float distance = (target - pageContainer_->position()).length();
        if (distance > 0) {
            // Short corrections, up to 18 points, stay silent.
            if (soundIsActive_ && distance > kSoundDistance && !browseSoundName_.empty()) {
                playBrowseSound();
            }
            std::shared_ptr<engine::FiniteTimeAction> move;
            // The end pages overshoot and settle back; pages in between glide to a stop.
            if (index == 0 || index == lastPage()) {
                move = engine::EaseBackOut::create(engine::MoveTo::create(0.4f, target));
            } else {
                move = engine::EaseSineOut::create(engine::MoveTo::create(0.3f, target));
            }
            // A strong capture would let the pending action keep the shelf alive.
            std::weak_ptr<Node> weak = weak_from_this();
            pageContainer_->runAction(engine::Sequence::create(
                move, engine::CallFunc::create([weak] {
                    if (auto shelf = std::static_pointer_cast<Shelf>(weak.lock()))
                        shelf->pageShown();
                })));
        }
    }
    // Set while an animated move is still to run, so queries already answer for the new page, and
    // pageShown reads whatever is selected when the move ends.
    selectedPage_ = index;
}

void Shelf::playBrowseSound() {
    auto source = platform::SoundEngine::shared().createSource(browseSoundName_);
    source->play();
    // The callback holds a reference to the source, so it is not released when this method
    // returns.
    runAction(engine::Sequence::create(engine::DelayTime::create(kSoundTime),
                                       engine::CallFunc::create([source] { source->stop(); })));
}

void Shelf::animatePageIndicatorToPage(int index, float delay) {
    auto* director = engine::Director::current();
    if (!director) return;
    auto& frames = director->spriteFrameCache();
    auto show = [&](int i, const char* name) {
        // Indexes without a dot are ignored, which covers an unclamped index from selectPage.
        if (i < 0 || i >= static_cast<int>(dots_.size())) return;
        auto frame = frames.spriteFrameByName(name);
        if (!frame) return;
        dots_[i]->runAction(engine::Animate::create(engine::Animation::create({frame}, delay)));
    };
    // Reselecting the same page skips the black step; otherwise two animations would compete for
    // one dot's frame.
    if (index != selectedPage_) show(selectedPage_, "DetailView_PageDotBlack.png");
    show(index, "DetailView_PageDotWhite.png");
}

void Shelf::pageShown() {
    if (selectedPage_ < 0 || selectedPage_ > lastPage()) return;
    const auto& page = shelfPages_[selectedPage_];
    // The first item of a camera page is taken to be the camera.
    if (page->shelfType() != ShelfType::Camera || page->shelfItems().empty()) return;
    if (!Launches::isFirst() || GameManager::sharedManager().hasTappedOnCamera) return;
    hopCamera(*page->shelfItems().front());
}

void Shelf::hopCamera(ShelfItem& camera) {
    const float u = ShelfPage::unit();
    struct Step {
        float time;
        engine::Vec2 by;
        float angle;
    };
    // Offsets cancel in pairs, (-6, 22) then (6, -22), so the item lands where it began; the
    // angles are absolute and end at 0. Changing one step of a pair would leave the camera off its
    // spot.
    const Step steps[] = {{0.25f, {-6, 22}, -6}, {0.25f, {6, -22}, 0}, {0.22f, {6, 18}, 6},
                          {0.22f, {-6, -18}, 0}, {0.2f, {-4, 12}, -6}, {0.2f, {4, -12}, 0}};
    // Begins by returning home in 0.1 seconds, so the relative moves start from a known place.
    std::vector<std::shared_ptr<engine::FiniteTimeAction>> moves{
        engine::eased(engine::MoveTo::create(0.1f, camera.homePosition()))};
    std::vector<std::shared_ptr<engine::FiniteTimeAction>> turns{
        engine::eased(engine::RotateTo::create(0.1f, 0))};
    for (const Step& step : steps) {
        moves.push_back(engine::eased(engine::MoveBy::create(step.time, step.by * u)));
        turns.push_back(engine::eased(engine::RotateTo::create(step.time, step.angle)));
    }
    // Moves and turns run in parallel and stay in step because both lists use the same times, 1.44
    // seconds in all.
    camera.runAction(engine::Sequence::create(std::move(moves)));
    camera.runAction(engine::Sequence::create(std::move(turns)));
}

engine::Rect Shelf::rectInParent() const {
    const engine::Size size = contentSize();
    return {position().x - size.width * anchorPoint().x,
            position().y - size.height * anchorPoint().y, size.width, size.height};
}

bool Shelf::containsPoint(engine::Vec2 point) const {
    if (!enabled_) return false;
    engine::Rect rect = rectInParent();
    // y grows upward from the rectangle's origin, so adding height extends the box at its top
    // alone.
    rect.size.height += kTopBand * ShelfPage::unit();
    return rect.containsPoint(point);
}

// Unlike containsPoint, this ignores enabled_ and adds no top band.
bool Shelf::intersectsRect(engine::Rect worldRect) const {
    const engine::Vec2 world = worldPosition();
    const engine::Size size = contentSize();
    const engine::Rect rect(world.x - size.width * anchorPoint().x,
                            world.y - size.height * anchorPoint().y, size.width, size.height);
    return QKGeometryUtils::rectsIntersect(rect, worldRect);
}

std::shared_ptr<ShelfItem> Shelf::itemAtPoint(engine::Vec2 worldPoint) const {
    // An empty shelf fails this test too, since lastPage() is then -1 and the index 0 lies above
    // it.
    if (selectedPage_ < 0 || selectedPage_ > lastPage()) return nullptr;
    return shelfPages_[selectedPage_]->itemAtPoint(worldPoint);
}

bool Shelf::itemCanBeDragged(const ShelfItem& item) const {
    if (selectedPage_ < 0 || selectedPage_ > lastPage()) return false;
    return shelfPages_[selectedPage_]->itemCanBeDragged(item);
}

void Shelf::removeItem(const ShelfItem* item) {
    for (const auto& page : shelfPages_) {
        if (page->removeFromList(item)) return;
    }
}

// Visible means selected on an enabled shelf, even while the container is still sliding there.
bool Shelf::pageIsVisible(const ShelfPage* page) const {
    if (!enabled_ || selectedPage_ < 0 || selectedPage_ > lastPage()) return false;
    return shelfPages_[selectedPage_].get() == page;
}

std::shared_ptr<ShelfPageCamera> Shelf::cameraPage() const {
    for (const auto& page : shelfPages_) {
        if (auto camera = std::dynamic_pointer_cast<ShelfPageCamera>(page)) return camera;
    }
    return nullptr;
}

// True for any point outside the box, beside or below it as well as above.
bool Shelf::pointIsAbovePatternEdge(engine::Vec2 point) const {
    return !rectInParent().containsPoint(point);
}

bool Shelf::pointIsBelowPatternEdge(engine::Vec2 point) const {
    const engine::Rect rect = rectInParent();
    // A point under the shelf is lifted to its bottom edge and so still counts, while x must lie
    // within the box. For a box from y = 0 to 200 with a unit of 1, y = -30 passes and y = 170
    // fails, the limit being 160.
    const engine::Vec2 p{point.x, std::max(point.y, rect.minY())};
    engine::Rect lower = rect;
    lower.size.height -= kPrintEdgeBand * ShelfPage::unit();
    return lower.containsPoint(p);
}

void Shelf::dragWithTranslation(engine::Vec2 translation, engine::Vec2 velocity) {
    if (shelfPages_.empty()) return;
    // Ends a snap still in progress, which would otherwise fight the finger; its pending pageShown
    // call goes with it.
    pageContainer_->stopAllActions();
    // A zero previous velocity marks the first call of a drag. The start is then the selected
    // page's rest position, not wherever an interrupted snap left the container.
    if (previousVelocity_ == engine::Vec2()) {
        previousVelocity_ = velocity;
        dragStartPoint_ = positionForPage(selectedPage_);
    }
    const float u = ShelfPage::unit();
    const engine::Size page = pageSize();
    const engine::Size container = pageContainer_->contentSize();
    engine::Vec2 at = pageContainer_->position();
    if (vertical_) {
        const float m = kOvershoot * u;
        // Allows the overshoot past either end: three pages of height 200 and m = 20 give a range
        // of 180 to 620 around the rest positions 200 to 600.
        const float y = std::clamp(at.y + translation.y, page.height - m, container.height + m);
        // On a change of direction the start moves to the position before this step, since `at`
        // has not been updated yet.
        if (previousVelocity_ == engine::Vec2() || (velocity.y > 0 && previousVelocity_.y < 0) ||
            (velocity.y < 0 && previousVelocity_.y > 0)) {
            previousVelocity_ = velocity;
            dragStartPoint_ = at;
        }
        at.y = y;
    } else {
        const float screen = engine::screenSize().width;
        const float m = page.width == screen ? kOvershoot * u : 0;
        const float c = (page.width - screen) / 2;
        const float x = std::max(std::min(at.x + translation.x, m),
                                 -(m + 2 * c + container.width - page.width));
        if ((velocity.x > 0 && previousVelocity_.x <= 0) ||
            (velocity.x < 0 && previousVelocity_.x >= 0)) {
            previousVelocity_ = velocity;
            dragStartPoint_ = at;
        }
        at.x = x;
    }
    pageContainer_->setPosition(at);
}

void Shelf::dragEndedWithTranslation(engine::Vec2 /*translation*/, engine::Vec2 velocity) {
    stopAllActions();
    if (shelfPages_.empty()) return;
    const engine::Size page = pageSize();
    const float screen = engine::screenSize().width;
    const float selected = static_cast<float>(selectedPage_);
    const float f = vertical_ ? velocity.y : velocity.x;
    // The distance of the drag start from the selected page's rest position, positive towards the
    // previous page. It is 0 for a drag that never reversed.
    const float o = vertical_
                        ? page.height * (selected + 1) - dragStartPoint_.y
                        : (page.width - screen) / 2 + page.width * selected + dragStartPoint_.x;
    // Cleared only after `o` has used the start point; the zero velocity lets the next drag be
    // recognised as new.
    previousVelocity_ = {};
    dragStartPoint_ = {};

    int target;
    bool flick = true;
    // A flick moves one page from the selected one, and only if its direction did not begin on the
    // opposite side of the rest position. With rest 400 and a start at 330, `o` is 70, so an
    // upward flick merely settles on the nearest page.
    if (f < -kFlickSpeed && o <= 0) {
        target = std::min(selectedPage_ + 1, lastPage());
    } else if (f > kFlickSpeed && o >= 0) {
        target = std::max(selectedPage_ - 1, 0);
    } else {
        flick = false;
        const engine::Vec2 at = pageContainer_->position();
        if (vertical_) {
            // Rounds to the nearest rest position: with height 200, y = 290 gives 0 and y = 310
            // gives 1.
            target = static_cast<int>(std::floor((at.y - page.height / 2) / page.height));
        } else {
            // Capping at 0 keeps the value under fabs negative. With 320 wide pages, left = -150
            // gives 0 and left = -170 gives 1.
            const float left = std::min(at.x + (page.width - screen) / 2, 0.f);
            target = static_cast<int>(std::floor(std::fabs((left - page.width / 2) / page.width)));
        }
        target = clampPage(target);
    }

    auto& state = GameManager::sharedManager();
    // The tests differ: the vertical flag is set by any target but page 1, flick or not, the
    // horizontal one only by a flick that ends off page 0.
    if (vertical_ && target != 1) state.hasScrolledAccShelf = true;
    if (!vertical_ && flick && target != 0) state.hasScrolledWorkBenchShelf = true;
    // Called even when the target is the current page, to bring the container back to rest.
    selectPage(target, true);
}

}  // namespace game
