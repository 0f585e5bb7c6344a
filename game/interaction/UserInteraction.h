#pragma once

#include <memory>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/input/GestureRecognizer.h"

namespace game {

class Shelf;
class ShelfItem;
class WorkSurface;

// The scene's gesture router: turns the callbacks of the scene's recognisers into operations on
// shelf items, the paged shelf and (in the workbench) the paged boards. It decides where each
// recogniser may begin, picks the item under the finger (one of the shelf's shown page or a
// loose item lying in the scene), tells a drag that pulls an item off the shelf from a swipe
// that pages it, and keeps the loose items in their stacking order.
class UserInteraction : public engine::GestureRecognizerDelegate {
public:
    // Movement (points) before a pan on a shelf item is read as a pull or a swipe.
    static constexpr float kDecisionDistance = 5;
    // Above this ratio of movement across the paging direction to along it, a pan pulls the
    // item off the shelf; at or below it the pan pages the shelf.
    static constexpr float kPullRatio = 0.25f;

    explicit UserInteraction(std::shared_ptr<Shelf> shelf);
    ~UserInteraction() override;
    UserInteraction(const UserInteraction&) = delete;
    UserInteraction& operator=(const UserInteraction&) = delete;

    static std::shared_ptr<UserInteraction> create(std::shared_ptr<Shelf> shelf);

    void addScrollableWorkSurface(std::shared_ptr<WorkSurface> surface);

    // Recogniser actions.
    void singleTap(engine::GestureRecognizer& recognizer);
    void drag(engine::GestureRecognizer& recognizer);
    void longPress(engine::GestureRecognizer& recognizer);
    void rotate(engine::GestureRecognizer& recognizer);
    void scale(engine::GestureRecognizer& recognizer);

    // Recogniser delegate answers.
    bool shouldBegin(engine::GestureRecognizer& recognizer) override;
    bool shouldRecognizeSimultaneously(engine::GestureRecognizer& first,
                                       engine::GestureRecognizer& second) override;

    // Loose items, bottom first. Points in engine space.
    virtual std::shared_ptr<ShelfItem> looseItemAtPoint(engine::Vec2 point) const;
    virtual void addLooseItem(const std::shared_ptr<ShelfItem>& item, bool atBottom);
    virtual void removeLooseItem(const ShelfItem* item);
    virtual bool hasLooseItem(const ShelfItem* item) const;
    // Stable ascending order of sort index.
    virtual void sortLooseItems();
    const std::vector<std::shared_ptr<ShelfItem>>& looseItems() const { return looseItems_; }

    const std::shared_ptr<Shelf>& shelf() const { return shelf_; }
    const std::shared_ptr<WorkSurface>& workSurface() const { return workSurface_; }
    const std::shared_ptr<ShelfItem>& selectedItem() const { return selectedItem_; }
    const std::shared_ptr<ShelfItem>& potentialItem() const { return potentialItem_; }
    bool isDraggingShelf() const { return isDraggingShelf_; }
    bool isDraggingSurface() const { return isDraggingSurface_; }
    bool isRotating() const { return isRotating_; }
    bool isScaling() const { return isScaling_; }

    // Picks the item for a pan, pinch or rotation that starts; endGesture forgets it.
    void startGesture(engine::GestureRecognizer& recognizer);
    void endGesture();

protected:
    std::vector<std::shared_ptr<ShelfItem>>& mutableLooseItems() { return looseItems_; }
    static engine::Vec2 touchInEngineSpace(const engine::GestureRecognizer& recognizer,
                                           std::size_t index);

private:
    bool shelfContains(engine::Vec2 point) const;
    bool surfaceButtonNear(engine::Vec2 point) const;
    bool surfaceButtonAt(engine::Vec2 point) const;
    // The start of a pinch or rotation: picks the item (a shelf item only when `allows` says
    // so) and lifts it. It notes the dragging flags it raised; the gesture's end clears them
    // unless a pan is under way, whose own end clears them.
    void beginTwoFingerGesture(engine::GestureRecognizer& recognizer,
                               bool (ShelfItem::*allows)() const);
    void clearFlagsRaisedByTwoFingers();
    void endItemGesture();

    std::shared_ptr<Shelf> shelf_;
    std::shared_ptr<WorkSurface> workSurface_;
    std::shared_ptr<ShelfItem> selectedItem_;
    std::shared_ptr<ShelfItem> potentialItem_;
    bool isDraggingShelf_ = false;
    bool isDraggingSurface_ = false;
    double lastRotation_ = 0;
    engine::Vec2 dragDistance_;
    bool isRotating_ = false;
    bool isScaling_ = false;
    std::vector<std::shared_ptr<ShelfItem>> looseItems_;
    float initialScale_ = -1;
    bool panRunning_ = false;
    bool shelfFlagRaised_ = false;
    bool surfaceFlagRaised_ = false;
};

}  // namespace game
