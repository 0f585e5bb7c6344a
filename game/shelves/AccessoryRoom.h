#pragma once

#include <memory>

#include "game/shelves/ShelfRoom.h"

namespace game {

class Character;
class ShelfItemAccessory;

// What an accessory item needs of the scene it lies in beyond every item's room: the figure
// that wears it and a way to send a displaced accessory back to its shelf spot. The dressing
// room is the one such scene.
class AccessoryRoom : public virtual ShelfRoom {
public:
    virtual const std::shared_ptr<Character>& character() const = 0;
    virtual void returnAccessoryToShelf(ShelfItemAccessory& item) = 0;

    AccessoryRoom* accessoryRoom() override { return this; }
};

}  // namespace game
