#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/nodes/Node.h"

namespace engine {
class Sprite;
}  // namespace engine

namespace game {

class ShelfItem;
class ShelfPage;
class ShelfPageCamera;

// The paged strip of item pages: stacked top to bottom in the dressing room's accessory box,
// side by side with page dots in the workbench. The pages sit in a container that follows the
// child's swipe and snaps to a page; drawing is clipped to the shelf's box. It keeps the game
// state's flags that tell whether the child ever paged a shelf, and makes the camera item hop
// the first times the camera page is shown.
class Shelf : public engine::Node {
public:
    static constexpr float kDotSpacing = 18;  // phone points; doubled on a tablet

    Shelf() = default;

    // All pages are taken to be the size of the first.
    static std::shared_ptr<Shelf> create(std::vector<std::shared_ptr<ShelfPage>> pages,
                                         bool vertical);
    void initWithPages(std::vector<std::shared_ptr<ShelfPage>> pages, bool vertical);

    // Draws through the scissor box.
    void visit(engine::Renderer& renderer, const engine::Mat4& parentTransform) override;
    // The scissor box in framebuffer pixels.
    engine::Rect scissorBox() const;

    void selectPage(int index, bool animated);
    void animatePageIndicatorToPage(int index, float delay);

    // `point` in the shelf's parent's space; a band above the top edge counts too.
    bool containsPoint(engine::Vec2 point) const;
    bool intersectsRect(engine::Rect worldRect) const;
    std::shared_ptr<ShelfItem> itemAtPoint(engine::Vec2 worldPoint) const;
    bool itemCanBeDragged(const ShelfItem& item) const;
    // Out of the list of the first page that lists it; the node is not detached.
    void removeItem(const ShelfItem* item);

    // Paging by drag: `translation` is the change since the last call in engine direction,
    // `velocity` the pan's in the recogniser's (y down).
    void dragWithTranslation(engine::Vec2 translation, engine::Vec2 velocity);
    void dragEndedWithTranslation(engine::Vec2 translation, engine::Vec2 velocity);

    int currentPage() const { return selectedPage_; }
    int selectedPage() const { return selectedPage_; }
    engine::Size pageSize() const;
    engine::Vec2 positionForPage(int index) const;
    bool pageIsVisible(const ShelfPage* page) const;
    std::shared_ptr<ShelfPageCamera> cameraPage() const;
    // The print items' edge tests, `point` in the shelf's parent's space.
    bool pointIsAbovePatternEdge(engine::Vec2 point) const;
    bool pointIsBelowPatternEdge(engine::Vec2 point) const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool soundIsActive() const { return soundIsActive_; }
    void setSoundIsActive(bool active) { soundIsActive_ = active; }
    const std::string& browseSoundName() const { return browseSoundName_; }
    void setBrowseSoundName(const std::string& name) { browseSoundName_ = name; }
    const std::vector<std::shared_ptr<ShelfPage>>& shelfPages() const { return shelfPages_; }
    const std::shared_ptr<engine::Node>& pageContainer() const { return pageContainer_; }
    const std::shared_ptr<engine::Node>& pageIndicators() const { return pageIndicators_; }
    const std::vector<std::shared_ptr<engine::Sprite>>& dots() const { return dots_; }
    bool vertical() const { return vertical_; }
    engine::Vec2 previousVelocity() const { return previousVelocity_; }
    engine::Vec2 dragStartPoint() const { return dragStartPoint_; }

private:
    int lastPage() const { return static_cast<int>(shelfPages_.size()) - 1; }
    int clampPage(int index) const;
    engine::Rect rectInParent() const;
    void playBrowseSound();
    void pageShown();
    void hopCamera(ShelfItem& camera);

    std::vector<std::shared_ptr<ShelfPage>> shelfPages_;
    std::shared_ptr<engine::Node> pageContainer_;
    bool vertical_ = false;
    int selectedPage_ = 0;
    bool enabled_ = true;
    bool soundIsActive_ = false;
    std::string browseSoundName_;
    std::shared_ptr<engine::Node> pageIndicators_;
    std::vector<std::shared_ptr<engine::Sprite>> dots_;
    engine::Vec2 previousVelocity_;
    engine::Vec2 dragStartPoint_;
};

}  // namespace game
