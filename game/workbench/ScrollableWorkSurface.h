#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/nodes/Node.h"
#include "game/interaction/WorkSurface.h"
#include "game/workbench/WorkSurfaceIndex.h"

namespace engine {
class Sprite;
}  // namespace engine

namespace game {

class GarmentContainer;

// The workbench's strip of cutting boards, one per page over a fixed table. The child pages by
// dragging or tapping the swipe handles on the seams between boards: a flick goes to the next or
// previous board, a slow release settles on the nearest one. Decorations of boards off screen
// fade out. Driven by the workbench's gesture router; points are in world space.
class ScrollableWorkSurface : public engine::Node, public WorkSurface {
public:
    // Action tags.
    static constexpr int kHandleReturnTag = 555;
    static constexpr int kHandlePressTag = 444;
    static constexpr int kFadeInTag = 201;
    static constexpr int kFadeOutTag = 202;

    ScrollableWorkSurface();
    ~ScrollableWorkSurface() override;
    ScrollableWorkSurface(const ScrollableWorkSurface&) = delete;
    ScrollableWorkSurface& operator=(const ScrollableWorkSurface&) = delete;

    // The boards in page order: sleeves, shirt body, pants; or shirt body, pants.
    static std::shared_ptr<ScrollableWorkSurface> create(
        std::vector<std::shared_ptr<GarmentContainer>> containers);

    // By board: with three boards the page is the index, with two the index - 1; otherwise
    // nothing. Never animated.
    void selectContainer(WorkSurfaceIndex index);
    void selectContainerAtIndex(std::int32_t page);
    WorkSurfaceIndex selectedWorkSurface() const;
    void selectPage(std::int32_t page, bool animated);
    std::int32_t selectedPage() const;
    float pageWidth() const;

    // The router's operations.
    void tappedAtPoint(engine::Vec2 point) override;
    void dragWithTranslation(engine::Vec2 translation, engine::Vec2 velocity) override;
    void dragEndedWithTranslation(engine::Vec2 translation, engine::Vec2 velocity) override;
    void gestureWillBeginAtPoint(engine::Vec2 point) override;
    void longPressEnded() override;
    bool containsButtonAtPoint(engine::Vec2 point) const override;
    bool containsButtonNearbyPoint(engine::Vec2 point) const override;
    float currentBoardScale() const override;
    std::shared_ptr<GarmentContainer> currentBoard() const override { return currentContainer_; }
    const std::vector<std::shared_ptr<GarmentContainer>>& boards() const override {
        return containers_;
    }

    // Handle tests; a null handle contains nothing.
    bool buttonContainsPoint(const engine::Sprite* button, engine::Vec2 point) const;
    bool buttonIsNearbyPoint(const engine::Sprite* button, engine::Vec2 point) const;

    void hideDecorationsOutsideScreen();
    void fadeIn(engine::Node& decoration);
    void fadeOut(engine::Node& decoration);

    const std::vector<std::shared_ptr<GarmentContainer>>& containers() const { return containers_; }
    const std::shared_ptr<GarmentContainer>& currentContainer() const { return currentContainer_; }
    const std::shared_ptr<engine::Node>& scrollableNode() const { return scrollableNode_; }
    const std::shared_ptr<engine::Sprite>& swipeLeft() const { return swipeLeft_; }
    const std::shared_ptr<engine::Sprite>& swipeRight() const { return swipeRight_; }
    const std::string& sound() const { return sound_; }
    void setSound(std::string sound) { sound_ = std::move(sound); }
    bool soundIsActive() const { return soundIsActive_; }
    void setSoundIsActive(bool active) { soundIsActive_ = active; }
    engine::Vec2 previousVelocity() const { return previousVelocity_; }
    engine::Vec2 dragStartPoint() const { return dragStartPoint_; }

private:
    void initWithContainers(std::vector<std::shared_ptr<GarmentContainer>> containers);
    void resetButtons();
    void playSwipeSound(float duration);
    // The handle's box grown by `grow`, kept at its anchor.
    bool buttonBoxContains(const engine::Sprite* button, engine::Vec2 point,
                           engine::Size grow) const;
    // Unless a fade to `opacity` runs or the item is already there: stops the opposite fade.
    static void fadeTo(engine::Node& decoration, std::uint8_t opacity, int tag, int oppositeTag);

    std::vector<std::shared_ptr<GarmentContainer>> containers_;
    std::shared_ptr<GarmentContainer> currentContainer_;
    std::shared_ptr<engine::Node> scrollableNode_;
    std::shared_ptr<engine::Sprite> swipeLeft_;
    std::shared_ptr<engine::Sprite> swipeRight_;
    std::string sound_;
    bool soundIsActive_ = false;
    engine::Vec2 previousVelocity_;
    engine::Vec2 dragStartPoint_;
};

}  // namespace game
