/*
 * Lays garment boards side by side on one wide node and pages through them by moving that node
 * horizontally over a fixed background. Drags move the strip directly and record where the present
 * direction began; the release turns that record, the speed and the strip's position into a page
 * number. Taps, releases and direct selection all end in selectPage, which moves the strip, sets
 * the current board and fades decorations to match. No board is current until selectPage has first
 * run with a valid page.
 */
#include "game/workbench/ScrollableWorkSurface.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/Sprite.h"
#include "game/workbench/GarmentContainer.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundEngine.h"
#include "platform/sound/SoundSource.h"

namespace game {

namespace {

// Phone points; doubled on a tablet.
constexpr float kHandleRaise = 60;
constexpr float kNearbyWidth = 40;
constexpr float kNearbyHeight = 50;
constexpr float kOverPull = 20;
constexpr float kPointsPerTenth = 100;
// Not scaled by device.
constexpr float kFlickSpeed = 100;
constexpr float kSoundDistance = 18;
constexpr float kMinDuration = 0.1f;
constexpr float kEndOvershootTime = 0.2f;
constexpr float kHandleTime = 0.1f;
constexpr float kHandlePressedScale = 1.2f;
constexpr float kFadeTime = 0.2f;

// Logs a missing frame and falls back to a plain sprite, because the callers use the result
// without a null check.
std::shared_ptr<engine::Sprite> spriteOfFrame(const char* name) {
    auto sprite = engine::Sprite::createWithSpriteFrameName(name);
    if (sprite) return sprite;
    platform::logWarning("Game", "Work surface: frame %s missing", name);
    return engine::Sprite::create();
}

}  // namespace

ScrollableWorkSurface::ScrollableWorkSurface() = default;

ScrollableWorkSurface::~ScrollableWorkSurface() {
    removeAllChildren(true);
}

std::shared_ptr<ScrollableWorkSurface> ScrollableWorkSurface::create(
    std::vector<std::shared_ptr<GarmentContainer>> containers) {
    auto surface = std::make_shared<ScrollableWorkSurface>();
    surface->initWithContainers(std::move(containers));
    return surface;
}

void ScrollableWorkSurface::initWithContainers(
    std::vector<std::shared_ptr<GarmentContainer>> containers) {
    // The rest of the class dereferences each board unchecked, so nulls must go before the list is
    // stored and counted.
    std::erase(containers, nullptr);
    previousVelocity_ = {};
    dragStartPoint_ = {};
    containers_ = std::move(containers);
    const engine::Size screen = engine::screenSize();
    const float u = engine::idiomUnit();
    setContentSize(screen);
    setAnchorPoint({0.5f, 0.5f});
    setPosition({screen.width / 2, screen.height / 2});

    auto table = spriteOfFrame("workbench_background.png");
    table->setOpaque(true);
    table->setAnchorPoint({0.5f, 1});
    table->setPosition({screen.width / 2, screen.height});
    auto* director = engine::Director::current();
    if (director && director->isTablet() && director->contentScaleFactor() == 2) {
        table->setScale(2);
    }
    addChild(table);

    const float page = pageWidth();
    const auto count = static_cast<float>(containers_.size());
    scrollableNode_ = engine::Node::create();
    scrollableNode_->setContentSize({page * count, screen.height});
    scrollableNode_->setAnchorPoint({0, 0.5f});
    scrollableNode_->setPosition({0, screen.height / 2});
    addChild(scrollableNode_);
    for (std::size_t i = 0; i < containers_.size(); ++i) {
        const auto& board = containers_[i];
        const float width = board->contentSize().width;
        // Each board is placed by its own width, while the strip's length, the handles and the
        // page targets use the first board's. The boards therefore need one common width.
        board->setPosition({width / 2 + width * static_cast<float>(i), screen.height / 2});
        scrollableNode_->addChild(board);
    }

    // Two boards have a single seam, served by this handle alone, and swipeLeft_ stays null. With
    // any count but two or three the handle is not attached to the strip, and the hit test then
    // rejects it.
    swipeRight_ = spriteOfFrame("swipeHandle2.png");
    const float handleY = scrollableNode_->contentSize().height / 2 + kHandleRaise * u;
    if (containers_.size() == 3) {
        swipeLeft_ = spriteOfFrame("swipeHandle1.png");
        swipeLeft_->setPosition({page, handleY});
        swipeRight_->setPosition({2 * page, handleY});
        scrollableNode_->addChild(swipeLeft_, 1);
        scrollableNode_->addChild(swipeRight_, 1);
    } else if (containers_.size() == 2) {
        swipeRight_->setPosition({page, handleY});
        scrollableNode_->addChild(swipeRight_, 1);
    }
}

float ScrollableWorkSurface::pageWidth() const {
    return containers_.empty() ? 0 : containers_.front()->contentSize().width;
}

std::int32_t ScrollableWorkSurface::selectedPage() const {
    const auto it = std::find(containers_.begin(), containers_.end(), currentContainer_);
    // Before the first selection there is no current board, so the search fails and page 0 is
    // reported.
    if (it == containers_.end()) return 0;
    return static_cast<std::int32_t>(it - containers_.begin());
}

void ScrollableWorkSurface::selectContainer(WorkSurfaceIndex index) {
    if (containers_.size() == 3) {
        selectContainerAtIndex(index);
    } else if (containers_.size() == 2) {
        selectContainerAtIndex(index - 1);
    }
}

void ScrollableWorkSurface::selectContainerAtIndex(std::int32_t page) {
    selectPage(page, false);
}

WorkSurfaceIndex ScrollableWorkSurface::selectedWorkSurface() const {
    // Reverses the shift in selectContainer: with two boards, page 0 is reported as index 1.
    return static_cast<WorkSurfaceIndex>(selectedPage() + (containers_.size() == 2 ? 1 : 0));
}

void ScrollableWorkSurface::selectPage(std::int32_t page, bool animated) {
    if (page < 0 || page >= static_cast<std::int32_t>(containers_.size())) return;
    const float p = pageWidth();
    const float w = engine::screenSize().width;
    const engine::Vec2 from = scrollableNode_->position();
    // Centres the page on the screen. With pages 1200 wide on a screen of 1000, page 1 puts the
    // strip at -1300, so the board spans -100 to 1100.
    const engine::Vec2 target{-static_cast<float>(page) * p - (p - w) / 2, from.y};
    const float distance = (target - from).length();
    // The time grows with the distance, a tenth of a second per 100 points where idiomUnit is 1:
    // 480 points take 0.48 s, and anything under 100 takes the minimum.
    const float duration =
        std::max(std::fabs(from.x - target.x) / (kPointsPerTenth * engine::idiomUnit()) * 0.1f,
                 kMinDuration);
    if (animated) {
        if (distance > 0) {
            if (soundIsActive_ && distance > kSoundDistance && !sound_.empty()) {
                playSwipeSound(duration);
            }
            const bool end = page == 0 || page == static_cast<std::int32_t>(containers_.size()) - 1;
            std::shared_ptr<engine::Action> move;
            if (end) {
                // The back ease runs past the target and returns, which the longer time leaves
                // room for. Middle pages glide in without it.
                move = engine::EaseBackOut::create(
                    engine::MoveTo::create(duration + kEndOvershootTime, target));
            } else {
                move = engine::EaseSineOut::create(engine::MoveTo::create(duration, target));
            }
            scrollableNode_->runAction(move);
        }
    } else {
        scrollableNode_->setPosition(target);
    }
    // Set as soon as the move starts, so selectedPage already names the target while the strip is
    // still travelling. The fades below compare against it and must come after.
    currentContainer_ = containers_[static_cast<std::size_t>(page)];
    hideDecorationsOutsideScreen();
}

void ScrollableWorkSurface::playSwipeSound(float duration) {
    auto source = platform::SoundEngine::shared().createSource(sound_);
    if (!source) return;
    source->play();
    // The stop runs on the surface and not on the strip, whose actions the next drag cancels. The
    // lambda's copy of the source keeps it alive until then.
    runAction(engine::Sequence::create(engine::DelayTime::create(duration),
                                       engine::CallFunc::create([source] { source->stop(); })));
}

// The half of the screen decides the direction, not the handle that was hit. Past the first or
// last page selectPage ignores the request, and a tap exactly in the middle only resets the
// handles.
void ScrollableWorkSurface::tappedAtPoint(engine::Vec2 point) {
    const float middle = engine::screenSize().width / 2;
    if (point.x < middle) {
        selectPage(selectedPage() - 1, true);
    } else if (point.x > middle) {
        selectPage(selectedPage() + 1, true);
    }
    resetButtons();
}

void ScrollableWorkSurface::dragWithTranslation(engine::Vec2 translation, engine::Vec2 velocity) {
    // A page move still running would fight the finger. It is stopped before the position is read,
    // so the drag goes on from where the strip is.
    scrollableNode_->stopAllActions();
    const engine::Vec2 before = scrollableNode_->position();
    // A zero previous velocity marks a new drag, since dragEndedWithTranslation clears it.
    if (previousVelocity_ == engine::Vec2()) {
        previousVelocity_ = velocity;
        dragStartPoint_ = before;
    }
    const float m = kOverPull * engine::idiomUnit();
    const float least = -(scrollableNode_->contentSize().width - pageWidth()) - m;
    // The translation is added to the present position, so it has to be the step since the last
    // call. With three pages of 1000 points and idiomUnit 1, x stays between -2020 and 20.
    const float x = std::max(std::min(before.x + translation.x, m), least);
    // Turning round restarts the record, so the release judges only the last stretch in one
    // direction. A moment without horizontal speed changes nothing, as neither test passes.
    if ((velocity.x > 0 && previousVelocity_.x <= 0) ||
        (velocity.x < 0 && previousVelocity_.x >= 0)) {
        previousVelocity_ = velocity;
        dragStartPoint_ = before;
    }
    scrollableNode_->setPosition({x, before.y});
    // Neighbouring boards may come into view during a drag, so their decorations are shown too;
    // selectPage hides them again after the release.
    for (const auto& board : containers_) {
        for (const auto& holder :
             {board->decorationsContainer(), board->decorationsContainerFlat()}) {
            if (!holder) continue;
            for (const auto& decoration : holder->children()) fadeIn(*decoration);
        }
    }
}

void ScrollableWorkSurface::dragEndedWithTranslation(engine::Vec2 /*translation*/,
                                                     engine::Vec2 velocity) {
    resetButtons();
    const float p = pageWidth();
    const float w = engine::screenSize().width;
    const std::int32_t selected = selectedPage();
    const std::int32_t last = static_cast<std::int32_t>(containers_.size()) - 1;
    // How far the last stretch began from the selected page's resting place: 0 at rest, negative
    // when the strip was already moved towards the next page. After pulling 80 points to the right
    // and flicking back left it is 80, so the flick does not skip to the next page but falls
    // through to the position test.
    const float o = dragStartPoint_.x + static_cast<float>(selected) * p + (p - w) / 2;
    // Cleared only after the offset has been taken from it, and ready for the next drag to record
    // its own start.
    previousVelocity_ = {};
    dragStartPoint_ = {};
    std::int32_t target = 0;
    if (velocity.x < -kFlickSpeed && o <= 0) {
        target = std::min(selected + 1, last);
    } else if (velocity.x > kFlickSpeed && o >= 0) {
        target = std::max(selected - 1, 0);
    } else if (w > 0) {
        // Counts screen widths from the strip's left edge to the middle of the screen: on a screen
        // of 1000, x -600 gives page 1 and x -400 gives page 0. A strip pulled beyond its left end
        // counts as 0.
        const float x = std::min(scrollableNode_->position().x, 0.0f);
        target = static_cast<std::int32_t>(std::floor(std::fabs(x - w / 2) / w));
        // Without boards last is -1, and std::clamp needs an upper bound no lower than the lower
        // one. selectPage then ignores the 0.
        target = std::clamp(target, 0, std::max(last, 0));
    }
    selectPage(target, true);
}

void ScrollableWorkSurface::gestureWillBeginAtPoint(engine::Vec2 point) {
    engine::Sprite* pressed = nullptr;
    if (buttonIsNearbyPoint(swipeLeft_.get(), point)) {
        pressed = swipeLeft_.get();
    } else if (buttonIsNearbyPoint(swipeRight_.get(), point)) {
        pressed = swipeRight_.get();
    }
    if (!pressed) return;
    auto grow = engine::ScaleTo::create(kHandleTime, kHandlePressedScale);
    grow->setTag(kHandlePressTag);
    pressed->runAction(grow);
}

void ScrollableWorkSurface::longPressEnded() {
    resetButtons();
}

// Ends each gesture's press effect. The press and any earlier return are stopped first, so that no
// two scalings work on one handle; a handle that was not pressed simply scales to the 1 it has.
void ScrollableWorkSurface::resetButtons() {
    for (const auto& handle : {swipeLeft_, swipeRight_}) {
        if (!handle) continue;
        handle->stopActionByTag(kHandleReturnTag);
        handle->stopActionByTag(kHandlePressTag);
        auto back = engine::ScaleTo::create(kHandleTime, 1);
        back->setTag(kHandleReturnTag);
        handle->runAction(back);
    }
}

bool ScrollableWorkSurface::buttonContainsPoint(const engine::Sprite* button,
                                                engine::Vec2 point) const {
    return buttonBoxContains(button, point, {});
}

bool ScrollableWorkSurface::buttonIsNearbyPoint(const engine::Sprite* button,
                                                engine::Vec2 point) const {
    const float u = engine::idiomUnit();
    return buttonBoxContains(button, point, {kNearbyWidth * u, kNearbyHeight * u});
}

// The point is taken into the strip's space, where the handles' positions live, so the test holds
// at any scroll offset. The growth is shared out by the anchor: at 0.5, 40 more in width adds 20
// on each side. A pressed handle's larger scale does not count.
bool ScrollableWorkSurface::buttonBoxContains(const engine::Sprite* button, engine::Vec2 point,
                                              engine::Size grow) const {
    if (!button || button->parent() != scrollableNode_.get()) return false;
    const engine::Vec2 p = scrollableNode_->convertToNodeSpace(point);
    const engine::Size size{button->contentSize().width + grow.width,
                            button->contentSize().height + grow.height};
    const engine::Vec2 anchor = button->anchorPoint();
    const engine::Vec2 at = button->position();
    return engine::Rect(at.x - size.width * anchor.x, at.y - size.height * anchor.y, size.width,
                        size.height)
        .containsPoint(p);
}

bool ScrollableWorkSurface::containsButtonAtPoint(engine::Vec2 point) const {
    return buttonContainsPoint(swipeLeft_.get(), point) ||
           buttonContainsPoint(swipeRight_.get(), point);
}

bool ScrollableWorkSurface::containsButtonNearbyPoint(engine::Vec2 point) const {
    return buttonIsNearbyPoint(swipeLeft_.get(), point) ||
           buttonIsNearbyPoint(swipeRight_.get(), point);
}

float ScrollableWorkSurface::currentBoardScale() const {
    return currentContainer_ ? currentContainer_->scaleFactor() : 1;
}

void ScrollableWorkSurface::hideDecorationsOutsideScreen() {
    for (const auto& board : containers_) {
        const bool shown = board == currentContainer_;
        for (const auto& holder :
             {board->decorationsContainer(), board->decorationsContainerFlat()}) {
            if (!holder) continue;
            for (const auto& decoration : holder->children()) {
                if (shown) {
                    fadeIn(*decoration);
                } else {
                    fadeOut(*decoration);
                }
            }
        }
    }
}

void ScrollableWorkSurface::fadeIn(engine::Node& decoration) {
    fadeTo(decoration, 255, kFadeInTag, kFadeOutTag);
}

void ScrollableWorkSurface::fadeOut(engine::Node& decoration) {
    fadeTo(decoration, 0, kFadeOutTag, kFadeInTag);
}

void ScrollableWorkSurface::fadeTo(engine::Node& decoration, std::uint8_t opacity, int tag,
                                   int oppositeTag) {
    // A drag asks for the same fade on every move; leaving a running one alone lets it finish
    // instead of starting over each time. The tags tell the two directions apart.
    if (decoration.getActionByTag(tag) || decoration.opacity() == opacity) return;
    decoration.stopActionByTag(oppositeTag);
    auto fade = engine::FadeTo::create(kFadeTime, opacity);
    fade->setTag(tag);
    decoration.runAction(fade);
}

}  // namespace game
