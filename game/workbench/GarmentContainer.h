#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/nodes/Node.h"

namespace engine {
class Sprite;
class Texture2D;
}  // namespace engine

namespace game {

class GarmentOutline;
class OldPattern;
class ShelfItem;
class ShelfItemPattern;

// One cutting board of the workbench: a wooden board with the garment's shape cut out of it,
// the garment's pattern showing through the cut (clipped to the board's window), the garment's
// shading over it, and nodes for the flat and raised decorations lying on it. The board also
// keeps the loose items lying on it for the gesture router.
class GarmentContainer : public engine::Node {
public:
    static constexpr const char* kShirtBody = "ShirtBody";
    static constexpr const char* kShirtArms = "ShirtArms";
    static constexpr const char* kPants = "Pants";

    // Z orders of the board's children.
    static constexpr int kOldPatternZ = 1;
    static constexpr int kOutlineZ = 4;
    static constexpr int kFlatDecorationsZ = 5;
    static constexpr int kShadowZ = 6;
    static constexpr int kDecorationsZ = 7;
    // The movable print, a child of the old-pattern sprite.
    static constexpr int kDraggablePatternZ = 3;

    GarmentContainer();
    ~GarmentContainer() override;
    GarmentContainer(const GarmentContainer&) = delete;
    GarmentContainer& operator=(const GarmentContainer&) = delete;

    // The board of the shirt body or the pants, from the game state's garment for `garmentType`
    // ("ShirtBody", "ShirtArms" or "Pants"). `oldPatternTexture` is the pattern shown and baked
    // into; `outline` the garment rendered into a texture. Null textures give an empty board.
    // `coveredUpTo` is the height above the screen's bottom that the shelf covers (0: none):
    // the garment is shown in the board's window above it.
    static std::shared_ptr<GarmentContainer> create(
        std::shared_ptr<engine::Texture2D> oldPatternTexture,
        std::shared_ptr<engine::Texture2D> outline, const std::string& garmentType,
        float coveredUpTo = 0);

    // True when `worldPoint` lies on the garment's rectangle (where a loose print may be
    // picked up).
    virtual bool collisionWithShadow(engine::Vec2 worldPoint) const;

    // Makes `print` the board's movable print: the current one is detached and `print` goes
    // under the old-pattern sprite, keeping its position, scale and rotation.
    void setCurrentDraggablePattern(std::shared_ptr<ShelfItemPattern> print);
    // Only stores the reference.
    void setDraggablePattern(std::shared_ptr<ShelfItemPattern> print) {
        draggablePattern_ = std::move(print);
    }
    const std::shared_ptr<ShelfItemPattern>& draggablePattern() const { return draggablePattern_; }

    // Loose items: inserted at `index` (clamped) unless present; appended to the arrival
    // order unless present.
    void addLooseItem(const std::shared_ptr<ShelfItem>& item, std::int32_t index);
    void removeLooseItem(const ShelfItem* item);
    bool hasLooseItem(const ShelfItem* item) const;
    // The oldest raised or flat decoration lying on the board; null when there is none.
    std::shared_ptr<ShelfItem> oldestDecoration() const;
    // Drawing and hit-test order; the router replaces it with a sorted list.
    const std::vector<std::shared_ptr<ShelfItem>>& looseItems() const { return looseItems_; }
    void setLooseItems(std::vector<std::shared_ptr<ShelfItem>> items) {
        looseItems_ = std::move(items);
    }
    const std::vector<std::shared_ptr<ShelfItem>>& looseItemsInOrder() const {
        return looseItemsInOrder_;
    }

    const std::string& garmentType() const { return garmentType_; }
    const std::shared_ptr<engine::Texture2D>& oldPatternTexture() const {
        return oldPatternTexture_;
    }
    const std::shared_ptr<OldPattern>& oldPattern() const { return oldPattern_; }
    const std::shared_ptr<GarmentOutline>& garmentOutline() const { return garmentOutline_; }
    // The scale at which the garment is shown on the board; 1 before the board is built.
    float scaleFactor() const;
    const std::shared_ptr<engine::Node>& shadowContainer() const { return shadowContainer_; }
    const std::shared_ptr<engine::Node>& decorationsContainer() const {
        return decorationsContainer_;
    }
    const std::shared_ptr<engine::Node>& decorationsContainerFlat() const {
        return decorationsContainerFlat_;
    }
    const std::string& shape() const { return shape_; }
    // The shading sheets this board added to the frame cache (removed when it goes).
    const std::vector<std::string>& shadowSheets() const { return shadowSheets_; }

protected:
    void initWithOldPatternTexture(std::shared_ptr<engine::Texture2D> oldPatternTexture,
                                   std::shared_ptr<engine::Texture2D> outline,
                                   const std::string& garmentType, float coveredUpTo = 0);
    // The shading of the shirt body or the pants; the sleeves board makes its own.
    virtual void createShadows();
    // Adds the frames of a shading sheet (by device) and remembers it; false, logged, when it
    // cannot be read.
    bool loadShadowSheet(const std::string& sheetName);
    // A shading piece by frame name; an empty sprite, logged, when the frame is missing.
    static std::shared_ptr<engine::Sprite> shadowPiece(const std::string& frameName);
    // A node of `size` (anchor centre top) with the top, middle and bottom shading pieces of
    // "<prefix>Top<suffix>_shadow.png" and so on stacked down from its top edge, the middle
    // stretched by `stretch`.
    static std::shared_ptr<engine::Node> stackShadowPieces(const std::string& prefix,
                                                           const std::string& suffix, float stretch,
                                                           engine::Size size, bool flipX);

    std::string shape_;
    std::shared_ptr<engine::Node> shadowContainer_;

private:
    std::string garmentType_;
    std::shared_ptr<engine::Texture2D> oldPatternTexture_;
    std::shared_ptr<OldPattern> oldPattern_;
    std::shared_ptr<GarmentOutline> garmentOutline_;
    std::shared_ptr<engine::Node> decorationsContainer_;
    std::shared_ptr<engine::Node> decorationsContainerFlat_;
    std::shared_ptr<ShelfItemPattern> draggablePattern_;
    std::vector<std::shared_ptr<ShelfItem>> looseItems_;
    std::vector<std::shared_ptr<ShelfItem>> looseItemsInOrder_;
    std::vector<std::string> shadowSheets_;
};

}  // namespace game
