#pragma once

#include <string>

namespace game {

// What the game state needs of a worn accessory item: the file name of its worn picture, with
// ".png". The dressing room's accessory item is one.
class WornAccessory {
public:
    virtual ~WornAccessory() = default;
    virtual std::string name() const = 0;
};

}  // namespace game
