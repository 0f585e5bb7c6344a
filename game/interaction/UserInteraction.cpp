/*
 * Routes each touch gesture to one target: the selected item, the shelf or the work surface. A
 * starting pan, pinch, rotation or long press claims the target by setting selectedItem_ or a
 * dragging flag, and later callbacks act on whatever is claimed. A pan on a draggable shelf item
 * first parks it in potentialItem_ until the movement shows a pull or a swipe. Several recognisers
 * may run at once over this shared state, so each end clears only what no other running gesture
 * needs.
 */
#include "game/interaction/UserInteraction.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/input/LongPressGestureRecognizer.h"
#include "engine/input/PanGestureRecognizer.h"
#include "engine/input/PinchGestureRecognizer.h"
#include "engine/input/RotationGestureRecognizer.h"
#include "engine/input/TapGestureRecognizer.h"
#include "game/interaction/WorkSurface.h"
#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfItem.h"
#include "platform/log/Log.h"

namespace game {

namespace {

bool isPan(const engine::GestureRecognizer& r) {
    return dynamic_cast<const engine::PanGestureRecognizer*>(&r) != nullptr;
}
bool isLongPress(const engine::GestureRecognizer& r) {
    return dynamic_cast<const engine::LongPressGestureRecognizer*>(&r) != nullptr;
}
bool isTwoFingerKind(const engine::GestureRecognizer& r) {
    return dynamic_cast<const engine::PinchGestureRecognizer*>(&r) != nullptr ||
           dynamic_cast<const engine::RotationGestureRecognizer*>(&r) != nullptr;
}
// Cancelled counts as ended: the item is put down either way.
bool hasEnded(const engine::GestureRecognizer& r) {
    return r.state() == engine::GestureState::Ended ||
           r.state() == engine::GestureState::Cancelled ||
           r.state() == engine::GestureState::Failed;
}

// Without a current director the point is passed through unconverted.
engine::Vec2 toEngine(engine::Vec2 viewPoint) {
    auto* director = engine::Director::current();
    return director ? director->convertToGL(viewPoint) : viewPoint;
}

}  // namespace

UserInteraction::UserInteraction(std::shared_ptr<Shelf> shelf) : shelf_(std::move(shelf)) {}

UserInteraction::~UserInteraction() = default;

std::shared_ptr<UserInteraction> UserInteraction::create(std::shared_ptr<Shelf> shelf) {
    return std::make_shared<UserInteraction>(std::move(shelf));
}

void UserInteraction::addScrollableWorkSurface(std::shared_ptr<WorkSurface> surface) {
    workSurface_ = std::move(surface);
}

engine::Vec2 UserInteraction::touchInEngineSpace(const engine::GestureRecognizer& recognizer,
                                                 std::size_t index) {
    return toEngine(recognizer.locationOfTouch(index));
}

bool UserInteraction::shelfContains(engine::Vec2 point) const {
    return shelf_ && shelf_->containsPoint(point);
}

bool UserInteraction::surfaceButtonNear(engine::Vec2 point) const {
    return workSurface_ && workSurface_->containsButtonNearbyPoint(point);
}

bool UserInteraction::surfaceButtonAt(engine::Vec2 point) const {
    return workSurface_ && workSurface_->containsButtonAtPoint(point);
}

// Answers whether a recogniser may start at its present location. With an item already selected, a
// pan, pinch or rotation may start anywhere, so a second finger need not land on the item, while
// another long press is refused. Without one, a pinch or rotation needs a loose item under either
// of its first two touches; the shelf and the buttons do not admit it.
bool UserInteraction::shouldBegin(engine::GestureRecognizer& recognizer) {
    const bool twoFingers = isTwoFingerKind(recognizer);
    if (selectedItem_) {
        if (isLongPress(recognizer)) return false;
        if (twoFingers || isPan(recognizer)) return true;
    }
    const engine::Vec2 p = toEngine(recognizer.location());
    if (shelfContains(p) && !twoFingers) return true;
    if (surfaceButtonNear(p) && !twoFingers) {
        // The surface hears of the gesture here, before any action callback runs.
        // surfaceButtonNear has already established that workSurface_ is set.
        workSurface_->gestureWillBeginAtPoint(p);
        return true;
    }
    if ((isPan(recognizer) || isLongPress(recognizer)) && looseItemAtPoint(p)) return true;
    if (!twoFingers || recognizer.numberOfTouches() < 2) return false;
    return looseItemAtPoint(touchInEngineSpace(recognizer, 0)) ||
           looseItemAtPoint(touchInEngineSpace(recognizer, 1));
}

// The answer depends on the argument order: a pinch with a long press second is accepted, a long
// press with a pinch second is not. Pans, pinches and rotations all run together, and a tap joins
// nothing.
bool UserInteraction::shouldRecognizeSimultaneously(engine::GestureRecognizer& first,
                                                    engine::GestureRecognizer& second) {
    const bool firstMoves = isPan(first) || isTwoFingerKind(first);
    const bool secondJoins = isPan(second) || isTwoFingerKind(second) || isLongPress(second);
    if (firstMoves && secondJoins) return true;
    return isLongPress(first) && isPan(second);
}

void UserInteraction::startGesture(engine::GestureRecognizer& recognizer) {
    // A target claimed by an earlier gesture stays, so a pan that follows a long press carries on
    // with the item the press picked.
    if (isDraggingShelf_ || isDraggingSurface_ || selectedItem_) return;
    const engine::Vec2 p = touchInEngineSpace(recognizer, 0);
    if (shelfContains(p)) {
        auto item = shelf_->itemAtPoint(p);
        if (item && item->allowsDrag() && !item->isDragging() &&
            recognizer.numberOfTouches() == 1) {
            potentialItem_ = item;
        }
        // A single finger on a draggable item leaves the shelf still until drag decides. Anything
        // else on the shelf pages it at once, unless a pan under way has already parked an item.
        isDraggingShelf_ = potentialItem_ == nullptr;
    } else if (surfaceButtonAt(p)) {
        isDraggingSurface_ = true;
    } else {
        for (std::size_t i = 0; i < recognizer.numberOfTouches(); ++i) {
            auto item = looseItemAtPoint(touchInEngineSpace(recognizer, i));
            if (item && !item->isDragging()) {
                selectedItem_ = item;
                break;
            }
        }
    }
    // This also runs after the shelf branch, so both flags can be up together; drag serves the
    // shelf first in that case.
    if (!selectedItem_ && surfaceButtonNear(p)) isDraggingSurface_ = true;
}

// Leaves both dragging flags alone, because a pan may still be running when a pinch or a press
// ends. The callers clear them under their own conditions.
void UserInteraction::endGesture() {
    selectedItem_.reset();
    potentialItem_.reset();
    lastRotation_ = 0;
    isRotating_ = false;
    isScaling_ = false;
}

void UserInteraction::singleTap(engine::GestureRecognizer& recognizer) {
    const engine::Vec2 p = touchInEngineSpace(recognizer, 0);
    // A button wins over a shelf item beneath it, even when the tap is only near the button.
    if (surfaceButtonNear(p)) {
        workSurface_->tappedAtPoint(p);
        return;
    }
    auto item = shelf_ ? shelf_->itemAtPoint(p) : nullptr;
    if (item && item->allowsTap() && !item->isDragging()) item->tap();
}

void UserInteraction::drag(engine::GestureRecognizer& recognizer) {
    auto* pan = dynamic_cast<engine::PanGestureRecognizer*>(&recognizer);
    if (!pan) return;
    const engine::Vec2 t = pan->translation();
    const engine::Vec2 v = pan->velocity();
    const int touches = static_cast<int>(recognizer.numberOfTouches());

    if (hasEnded(recognizer) || touches == 0) {
        if (isDraggingShelf_) {
            // No null check is needed: isDraggingShelf_ is raised only after shelfContains has
            // found a shelf, and shelf_ is not replaced afterwards.
            shelf_->dragEndedWithTranslation(t, v);
        } else if (isDraggingSurface_ && workSurface_) {
            workSurface_->dragEndedWithTranslation(t, v);
        } else if (selectedItem_) {
            // The local copy keeps the item alive while its callbacks run, even if they cause
            // selectedItem_ to be dropped.
            auto item = selectedItem_;
            if (item->allowsDrag()) item->dragEnded();
            if (item->allowsLongPress()) item->longPressEnded();
        }
        isDraggingShelf_ = false;
        isDraggingSurface_ = false;
        shelfFlagRaised_ = surfaceFlagRaised_ = false;
        panRunning_ = false;
        endGesture();
        return;
    }

    panRunning_ = true;
    if (isRotating_ || isScaling_) {
        // The pan does not move the item while it turns or scales, but the translation is still
        // recorded. Otherwise the item would jump by the whole accumulated distance once the other
        // gesture pauses.
        dragDistance_ = t;
        return;
    }
    const engine::Vec2 p = touchInEngineSpace(recognizer, 0);
    if (recognizer.state() == engine::GestureState::Began) {
        // Starting from the current translation makes the first step zero.
        dragDistance_ = t;
        startGesture(recognizer);
        if (selectedItem_ && selectedItem_->allowsDrag()) selectedItem_->dragBegan(p, t, touches);
    } else if (potentialItem_) {
        const float ax = std::fabs(t.x);
        const float ay = std::fabs(t.y);
        if (ax > kDecisionDistance || ay > kDecisionDistance) {
            // Taking the item out of potentialItem_ makes the decision final for this pan.
            auto item = std::move(potentialItem_);
            potentialItem_.reset();
            const bool vertical = shelf_ && shelf_->vertical();
            // Movement across the paging direction is divided by movement along it. On a
            // horizontal shelf, (20, 4) gives 4 / 20 = 0.2 and pages, while (8, 6) gives 0.75 and
            // pulls the item off. A purely crosswise move divides by zero and yields infinity,
            // which also pulls; 0 / 0 cannot occur because one side exceeds kDecisionDistance.
            const float ratio = vertical ? ax / ay : ay / ax;
            if (item->isDragging() || ratio <= kPullRatio) {
                isDraggingShelf_ = true;
                isDraggingSurface_ = false;
            } else {
                selectedItem_ = item;
                isDraggingShelf_ = false;
                isDraggingSurface_ = false;
                if (item->allowsDrag()) item->dragBegan(p, t, touches);
                // The item takes over the rest of the pan, and with both flags down the end branch
                // will not reach the shelf or the surface. They are therefore settled here with no
                // movement and no velocity.
                if (shelf_) shelf_->dragEndedWithTranslation({}, {});
                if (workSurface_) workSurface_->dragEndedWithTranslation({}, {});
            }
        }
    }

    // Turns the running total into a step since the last callback and flips y to point up: from
    // (10, 20) to (13, 26) the step is (3, -6).
    const engine::Vec2 d{t.x - dragDistance_.x, dragDistance_.y - t.y};
    // Updated even while pull or swipe is undecided, so the movement before the decision is not
    // replayed in one step.
    dragDistance_ = t;
    if (selectedItem_ && selectedItem_->allowsDrag()) {
        selectedItem_->dragWithTranslation(d, p);
    } else if (isDraggingShelf_) {
        shelf_->dragWithTranslation(d, v);
    } else if (isDraggingSurface_ && workSurface_) {
        workSurface_->dragWithTranslation(d, v);
    }
}

void UserInteraction::beginTwoFingerGesture(engine::GestureRecognizer& recognizer,
                                            bool (ShelfItem::*allows)() const) {
    // The flags are compared before and after, so that one a pan raised earlier is not credited to
    // this gesture and cleared at its end.
    const bool shelfBefore = isDraggingShelf_, surfaceBefore = isDraggingSurface_;
    startGesture(recognizer);
    if (!shelfBefore && isDraggingShelf_) shelfFlagRaised_ = true;
    if (!surfaceBefore && isDraggingSurface_) surfaceFlagRaised_ = true;
    // potentialItem_ can be set here by a pan that touched a shelf item and has not yet moved far
    // enough to decide.
    if (potentialItem_ && ((*potentialItem_).*allows)()) selectedItem_ = potentialItem_;
    if (selectedItem_ && selectedItem_->allowsDrag()) {
        selectedItem_->dragBegan(touchInEngineSpace(recognizer, 0), {},
                                 static_cast<int>(recognizer.numberOfTouches()));
    }
}

void UserInteraction::clearFlagsRaisedByTwoFingers() {
    // A pan under way settles the shelf or the surface at its own end and clears both flags.
    if (!panRunning_) {
        if (shelfFlagRaised_) isDraggingShelf_ = false;
        if (surfaceFlagRaised_) isDraggingSurface_ = false;
    }
    shelfFlagRaised_ = surfaceFlagRaised_ = false;
}

// Shared end of pinch and rotation. Whichever ends first puts the item down for both, since
// endGesture drops selectedItem_ and the other then has nothing to act on.
void UserInteraction::endItemGesture() {
    if (auto item = selectedItem_) {
        item->dragEnded();
        if (item->allowsLongPress()) item->longPressEnded();
    }
    clearFlagsRaisedByTwoFingers();
    endGesture();
}

void UserInteraction::rotate(engine::GestureRecognizer& recognizer) {
    auto* rotation = dynamic_cast<engine::RotationGestureRecognizer*>(&recognizer);
    if (!rotation) return;
    if (hasEnded(recognizer)) {
        endItemGesture();
        return;
    }
    if (recognizer.state() == engine::GestureState::Began) {
        lastRotation_ = 0;
        beginTwoFingerGesture(recognizer, &ShelfItem::allowsRotation);
        if (selectedItem_ && selectedItem_->allowsRotation()) selectedItem_->zoomOrRotationBegan();
    }
    if (selectedItem_ && selectedItem_->allowsRotation()) {
        // The recogniser reports the total angle in radians, so only the change since the last
        // callback is applied: from 0.3 to 0.5 the item turns by 0.2 * 180 / 3.14, about 11.5
        // degrees.
        const double delta = rotation->rotation() - lastRotation_;
        if (delta != 0) {
            isRotating_ = true;
            selectedItem_->rotateByDegrees(static_cast<float>(delta * 180 / 3.14));
            lastRotation_ = rotation->rotation();
        } else {
            // A callback without any turn lets a simultaneous pan move the item again.
            isRotating_ = false;
        }
    } else {
        // Rotation made without a suitable item is discarded, so an item selected later does not
        // turn by the angle built up before.
        lastRotation_ = 0;
        rotation->setRotation(0);
    }
}

void UserInteraction::scale(engine::GestureRecognizer& recognizer) {
    auto* pinch = dynamic_cast<engine::PinchGestureRecognizer*>(&recognizer);
    if (!pinch) return;
    if (hasEnded(recognizer)) {
        endItemGesture();
        return;
    }
    if (recognizer.numberOfTouches() < 2) {
        // With one finger left the pinch pauses without ending, and drag may move the item again.
        isScaling_ = false;
        return;
    }
    if (recognizer.state() == engine::GestureState::Began) {
        beginTwoFingerGesture(recognizer, &ShelfItem::allowsScaling);
        const bool scales = selectedItem_ && selectedItem_->allowsScaling();
        // -1 marks that no starting scale has been taken, either because there is no item or
        // because it does not allow scaling.
        initialScale_ = scales ? selectedItem_->scaleX() : -1;
        if (scales) selectedItem_->zoomOrRotationBegan();
    }
    if (!selectedItem_ || !selectedItem_->allowsScaling()) {
        initialScale_ = -1;
        return;
    }
    auto& item = *selectedItem_;
    // The item became selectable for scaling after the pinch began. Its present scale becomes the
    // base and the recogniser restarts at 1, so it does not jump by the pinch made so far.
    if (initialScale_ == -1) {
        initialScale_ = item.scaleX();
        pinch->setScale(1);
    }
    // This is the item's whole new scale, not a step. With a base of 0.5 and a maximum of 1, a
    // pinch of 3 gives 1.5, is cut to 1 and sets the recogniser back to 2; closing to 1.8 then
    // gives 0.9. The minimum is applied last and would win over a smaller maximum.
    float s = pinch->scale() * initialScale_;
    s = std::min(s, item.maxScale());
    s = std::max(s, item.minScale());
    // At a limit the recogniser restarts from it, so pinching back responds at once.
    if (s == item.maxScale() || s == item.minScale()) pinch->setScale(s / initialScale_);
    isScaling_ = true;
    item.scaleBy(s);
}

// Only the start and the end of a press do anything; movement in between is left to a pan, which
// finds the item already selected and skips the pull or swipe test.
void UserInteraction::longPress(engine::GestureRecognizer& recognizer) {
    if (hasEnded(recognizer)) {
        if (isDraggingSurface_ && workSurface_) workSurface_->longPressEnded();
        if (auto item = selectedItem_) {
            if (item->allowsDrag()) item->dragEnded();
            if (item->allowsLongPress()) item->longPressEnded();
        }
        // A surface drag the press started ends with it, unless a pan still needs it.
        if (surfaceFlagRaised_ && !panRunning_) isDraggingSurface_ = false;
        surfaceFlagRaised_ = false;
        endGesture();
        return;
    }
    if (recognizer.state() != engine::GestureState::Began || isDraggingShelf_ ||
        isDraggingSurface_) {
        return;
    }
    const engine::Vec2 p = touchInEngineSpace(recognizer, 0);
    if (shelfContains(p)) {
        auto item = shelf_->itemAtPoint(p);
        if (selectedItem_) {
            platform::logDebug("Game", "Selected item: %s", selectedItem_->thumbName().c_str());
            selectedItem_.reset();
        }
        // A draggable item is lifted at the bottom of this method. longPressBegan goes only to an
        // item that cannot be lifted now but accepts a long press.
        if (item && item->allowsDrag() && !item->isDragging()) {
            selectedItem_ = item;
        } else if (item && item->allowsLongPress()) {
            selectedItem_ = item;
            item->longPressBegan();
        }
    } else if (surfaceButtonAt(p)) {
        // An exact button hit comes before a loose item, but a merely nearby button comes after
        // it, so items lying close to a button can still be picked up.
        isDraggingSurface_ = surfaceFlagRaised_ = true;
    } else if (auto loose = looseItemAtPoint(p); loose && !loose->isDragging()) {
        selectedItem_ = loose;
    } else if (surfaceButtonNear(p)) {
        isDraggingSurface_ = surfaceFlagRaised_ = true;
    } else {
        selectedItem_.reset();
    }
    if (selectedItem_ && selectedItem_->allowsDrag()) {
        selectedItem_->dragBegan(p, {}, static_cast<int>(recognizer.numberOfTouches()));
    }
}

std::shared_ptr<ShelfItem> UserInteraction::looseItemAtPoint(engine::Vec2 point) const {
    // The list runs from bottom to top, so searching backwards finds the uppermost item first.
    for (auto it = looseItems_.rbegin(); it != looseItems_.rend(); ++it) {
        const auto& item = *it;
        if (!item->isVisible()) continue;
        // containsPoint is given coordinates in the parent's space; an item without a parent is
        // tested with the engine point itself.
        const engine::Vec2 local =
            item->parent() ? item->parent()->convertToNodeSpace(point) : point;
        if (item->containsPoint(local)) return item;
    }
    return nullptr;
}

void UserInteraction::addLooseItem(const std::shared_ptr<ShelfItem>& item, bool atBottom) {
    if (shelf_) shelf_->removeItem(item.get());
    // Removing any earlier entry keeps an item listed once, so adding it again moves it to the
    // chosen end.
    removeLooseItem(item.get());
    if (atBottom) {
        looseItems_.insert(looseItems_.begin(), item);
    } else {
        looseItems_.push_back(item);
    }
}

// Matches by address, and an item that is not listed is ignored.
void UserInteraction::removeLooseItem(const ShelfItem* item) {
    auto it = std::find_if(looseItems_.begin(), looseItems_.end(),
                           [&](const auto& listed) { return listed.get() == item; });
    if (it != looseItems_.end()) looseItems_.erase(it);
}

bool UserInteraction::hasLooseItem(const ShelfItem* item) const {
    return std::any_of(looseItems_.begin(), looseItems_.end(),
                       [&](const auto& listed) { return listed.get() == item; });
}

// This also changes which item a touch finds, since looseItemAtPoint prefers later entries and so
// higher sort indices.
void UserInteraction::sortLooseItems() {
    std::stable_sort(looseItems_.begin(), looseItems_.end(),
                     [](const auto& a, const auto& b) { return a->sortIndex() < b->sortIndex(); });
}

}  // namespace game
