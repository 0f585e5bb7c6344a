#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/nodes/Sprite.h"

namespace engine {
class Texture2D;
}  // namespace engine

namespace game {

class Shelf;
class ShelfPage;
class ShelfRoom;

// What a shelf item is, for the few places that treat kinds differently: a page's layout and
// drag rule, the workbench's stacking of loose items, a scene's tear-down.
enum class ShelfItemKind {
    Plain,
    Print,
    PhotoPrint,
    Decoration,
    FlatDecoration,
    Camera,
    Accessory
};

// An object on a shelf page: a thumbnail in a spot that the child can tap, pull off the shelf,
// pinch, turn and let go. The gesture router talks to it only through the virtual operations
// below; every kind changes behaviour by overriding some of them. The base owns the part of the
// drop every kind shares: lifting into the scene layer, following the finger, telling a drop
// over the shelf, and flying home (or fading out when its page is hidden or its spot refilled).
//
// The item finds its scene through the scene's ShelfRoom role alone (where it is lifted, the
// shelf, the loose items). It holds its page and its room weakly: an item that outlives its
// shelf (a decoration kept in the game state after its workbench was freed) treats its page as
// hidden.
class ShelfItem : public engine::Sprite {
public:
    // Z order of a lifted item in the scene layer (prints use one below).
    static constexpr int kLiftedZOrder = 21;

    ShelfItem() = default;
    ~ShelfItem() override;

    // From the thumbnail's sprite frame; a missing frame is logged and leaves an empty sprite.
    static std::shared_ptr<ShelfItem> create(const std::string& thumbName,
                                             const std::string& thumbShadowName,
                                             const std::string& fullSizeName,
                                             const std::shared_ptr<ShelfRoom>& room);
    void initWithThumbName(const std::string& thumbName, const std::string& thumbShadowName,
                           const std::string& fullSizeName, const std::shared_ptr<ShelfRoom>& room);
    // Sets neither the thumbnail name, the scales nor the sort index: the kind that uses it
    // does. A given texture becomes the full-size image.
    void initWithThumbName(const std::string& thumbName, const std::string& thumbShadowName,
                           std::shared_ptr<engine::Texture2D> texture,
                           const std::shared_ptr<ShelfRoom>& room);

    // The interaction interface, in the order the router drives it.
    virtual void tap() {}
    virtual void dragBegan(engine::Vec2 worldPoint, engine::Vec2 translation, int numberOfTouches);
    virtual void zoomOrRotationBegan() {}
    virtual void dragWithTranslation(engine::Vec2 translation, engine::Vec2 worldTouchPoint);
    virtual void dragEnded();
    virtual void dragEndedInShelf();
    virtual void dragEndedOutsideShelf() {}
    virtual void dragEndedOnTarget() {}
    virtual void dragMissedTarget();
    virtual void snapBackToHome();
    virtual void finishedSnapBack();
    // `point` in the parent's space; the box is widened to at least 44 x 44 points.
    virtual bool containsPoint(engine::Vec2 point) const;
    virtual void rotateByDegrees(float degrees);
    // An absolute scale, not a factor.
    virtual void scaleBy(float scale);
    virtual float minScale() const;
    virtual float maxScale() const;
    virtual bool allowsTap() const { return true; }
    virtual bool allowsDrag() const { return true; }
    virtual bool allowsLongPress() const { return false; }
    virtual void longPressBegan() {}
    virtual void longPressEnded() {}
    virtual bool allowsRotation() const { return false; }
    virtual bool allowsScaling() const { return false; }

    // What the page layout and the scenes ask of a kind.
    virtual ShelfItemKind kind() const { return ShelfItemKind::Plain; }
    // Accessories: shown in a box, and raised in their spot by this many points.
    virtual bool hasBox() const { return false; }
    virtual float shelfOffsetY() const { return 0; }
    // Camera items and photo prints keep the shadow their page drew under them.
    virtual void setShadow(std::shared_ptr<engine::Sprite> /*shadow*/) {}
    virtual std::shared_ptr<engine::Sprite> shadow() const { return nullptr; }
    // Lets go of whatever the item refers to of its scene (the camera item's delegate).
    virtual void removeDelegate() {}

    bool isDragging() const { return isDragging_; }
    void setIsDragging(bool v) { isDragging_ = v; }
    bool isThumb() const { return isThumb_; }
    void setIsThumb(bool v) { isThumb_ = v; }
    engine::Vec2 homePosition() const { return homePosition_; }
    void setHomePosition(engine::Vec2 p) { homePosition_ = p; }
    engine::Vec2 lastTouchPoint() const { return lastTouchPoint_; }
    float thumbScale() const { return thumbScale_; }
    void setThumbScale(float s) { thumbScale_ = s; }
    float fullScale() const { return fullScale_; }
    void setFullScale(float s) { fullScale_ = s; }
    const std::string& thumbName() const { return thumbName_; }
    void setThumbName(const std::string& name) { thumbName_ = name; }
    const std::string& thumbShadowName() const { return thumbShadowName_; }
    const std::string& fullSizeName() const { return fullSizeName_; }
    const std::shared_ptr<engine::Sprite>& fullSizeImage() const { return fullSizeImage_; }
    void setFullSizeImage(std::shared_ptr<engine::Sprite> s) { fullSizeImage_ = std::move(s); }
    std::int32_t sortIndex() const { return sortIndex_; }
    void setSortIndex(std::int32_t i) { sortIndex_ = i; }
    std::shared_ptr<ShelfPage> page() const { return page_.lock(); }
    void setPage(const std::shared_ptr<ShelfPage>& page) { page_ = page; }
    std::shared_ptr<ShelfRoom> room() const { return room_.lock(); }
    void setRoom(const std::shared_ptr<ShelfRoom>& room) { room_ = room; }

protected:
    std::shared_ptr<ShelfItem> self() {
        return std::static_pointer_cast<ShelfItem>(shared_from_this());
    }
    // The room's shelf, or null when the room or its shelf is gone.
    std::shared_ptr<Shelf> layerShelf() const;
    // Moves the item into the room's lift node at the lifted z order, keeping its place on
    // screen and its running actions. Nothing happens when the room is gone or the node is
    // already its parent.
    void moveToLiftNode();
    // Into the shelf's page container at the same place on screen, out of the room's loose
    // items and the pages' lists.
    void moveToPageContainer();
    void setLastTouchPoint(engine::Vec2 point) { lastTouchPoint_ = point; }
    bool isTabletWithRetina() const;
    // The horizontal scale of the workbench's current board; 1 elsewhere.
    float boardScale() const;

private:
    void flyHome(engine::Vec2 worldTarget);
    void fadeOutHome();

    std::shared_ptr<engine::Sprite> fullSizeImage_;
    std::string fullSizeName_;
    bool isDragging_ = false;
    bool isThumb_ = true;
    engine::Vec2 homePosition_;
    std::weak_ptr<ShelfPage> page_;
    engine::Vec2 lastTouchPoint_;
    float thumbScale_ = 0.85f;
    float fullScale_ = 1.24f;
    std::string thumbName_;
    std::weak_ptr<ShelfRoom> room_;
    std::string thumbShadowName_;
    std::int32_t sortIndex_ = 0;
};

}  // namespace game
