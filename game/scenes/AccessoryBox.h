#pragma once

namespace game {

class DressingRoomLayer;
class ShelfItemAccessory;

// The dressing room's accessory box: opening and closing it (the room pans, the shelf and the
// lid rise out of the box, the head follows), the paging shown on the first launch, and the
// accessories the box takes back or hands out on entry. Everything it starts is an action on
// the room's own nodes, so it ends with the room.
class AccessoryBox {
public:
    // Nothing happens while a previous opening or closing still runs.
    static void open(DressingRoomLayer& room);
    static void close(DressingRoomLayer& room);
    // Fades a displaced item back to its spot on its page.
    static void returnToShelf(DressingRoomLayer& room, ShelfItemAccessory& item);
    // Puts the accessories the game state saved on the figure, in shelf order, silently.
    static void restoreSaved(DressingRoomLayer& room);
};

}  // namespace game
