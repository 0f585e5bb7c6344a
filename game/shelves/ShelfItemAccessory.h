#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/characters/CharacterAccessory.h"
#include "game/shelves/ShelfItem.h"

namespace game {

class AccessoryRoom;
class Character;

// One accessory of the dressing room: a thumbnail in the accessory box that a tap puts on the
// figure at once and a drag lifts, shown full size in the air and when worn. Wearing it sends
// the accessory that held its slot back to the shelf. Its worn picture comes from a sheet of
// its own, loaded when it is lifted and dropped again while it lies on the shelf.
//
// The item reaches the figure through its scene layer, which it holds weakly like every shelf
// item: once the room is gone every operation is a no-op.
class ShelfItemAccessory : public ShelfItem, public CharacterAccessory {
public:
    ShelfItemAccessory() = default;
    ~ShelfItemAccessory() override;

    // `position` is the worn spot in the carrier of the type; the figure of `room` must
    // exist, as the item takes its worn world position from it.
    static std::shared_ptr<ShelfItemAccessory> create(const std::string& fullName,
                                                      const std::string& thumbName,
                                                      engine::Vec2 position, float rotation,
                                                      float scale, const std::string& accessoryType,
                                                      const std::shared_ptr<ShelfRoom>& room,
                                                      const std::string& sound, float shelfOffset);
    void initWithFullName(const std::string& fullName, const std::string& thumbName,
                          engine::Vec2 position, float rotation, float scale,
                          const std::string& accessoryType, const std::shared_ptr<ShelfRoom>& room,
                          const std::string& sound, float shelfOffset);

    // Slot types by the order loose items stack in; 0 for a type without one.
    static std::int32_t sortIndexForType(const std::string& type);
    static bool typeHasBox(const std::string& type);
    // "Chullo_Lynx.png" -> "ChulloLynx": the base name of the picture's own sheet.
    static std::string sheetBaseName(const std::string& fullName);
    // The drop's glide onto the figure: 0.05 s per 100 points, never under 0.2 s.
    static float dropMoveDuration(float distance);

    // ---- Shelf item
    void tap() override;
    void dragBegan(engine::Vec2 worldPoint, engine::Vec2 translation, int numberOfTouches) override;
    void dragEnded() override;
    void dragEndedOutsideShelf() override;
    void dragEndedOnTarget() override;
    void dragMissedTarget() override;
    void finishedSnapBack() override;
    ShelfItemKind kind() const override { return ShelfItemKind::Accessory; }
    bool hasBox() const override { return hasBox_; }
    float shelfOffsetY() const override { return shelfOffsetY_; }

    // ---- Pictures
    // The worn picture from the item's sheet; a missing sheet or frame is logged and changes
    // nothing.
    void animateToRealImage();
    // The shelf thumbnail at scale 1.
    void animateToShelfImage();
    // Drops the worn pictures of the accessories lying on the shelf; worn and lifted items
    // are not on the pages' lists and keep theirs.
    void cleanupUnusedAccessories();

    // ---- Worn by the figure
    std::string type() const override { return accessoryType_; }
    std::shared_ptr<engine::Node> accessoryNode() override { return shared_from_this(); }
    engine::Vec2 finalPosition() const override { return finalPosition_; }
    std::string name() const override { return name_; }

    const std::string& accessoryType() const { return accessoryType_; }
    engine::Vec2 finalWorldPosition() const { return finalWorldPosition_; }
    float finalRotation() const { return finalRotation_; }
    const std::string& sound() const { return sound_; }

private:
    std::shared_ptr<ShelfItemAccessory> selfAccessory() {
        return std::static_pointer_cast<ShelfItemAccessory>(shared_from_this());
    }
    AccessoryRoom* accessoryRoom() const;
    std::shared_ptr<Character> figure() const;
    // The item as the figure sees it: a slot's entry or the argument of its calls.
    std::shared_ptr<CharacterAccessory> asWorn() { return selfAccessory(); }
    // Sends back whatever holds this item's slot. The figure hears of a hat displaced across
    // types always, of a same-type swap only when `tellSameType` (the tap; a drop applies the
    // new item's rule alone).
    void freeSlot(Character& figure, AccessoryRoom& room, bool tellSameType);
    // The sheet's bundle name for the device, or "" when the bundle has none.
    const std::string& sheetFile();
    void playSound(float pitchFrom, float pitchTo, float gainFrom, float gainTo) const;
    void lookAtNewAccessory(Character& figure) const;
    void wear();

    std::string accessoryType_;
    std::string name_;
    engine::Vec2 finalPosition_;
    engine::Vec2 finalWorldPosition_;
    float finalRotation_ = 0;
    bool hasBox_ = false;
    std::string sound_;
    float shelfOffsetY_ = 0;
    std::string sheetFile_;
    bool sheetResolved_ = false;
    // The thumbnail as the shelf first showed it. The next scene may empty the frame cache
    // while this room still plays its fade, so the way back to the shelf does not look it up.
    std::shared_ptr<engine::SpriteFrame> thumbFrame_;
};

}  // namespace game
