#pragma once

#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "game/state/WornAccessory.h"

namespace engine {
class Node;
}

namespace game {

// What the figure needs of an accessory it wears: the type that picks its slot, the node it
// hangs in that slot and the spot it sits on there. The dressing room's accessory item is one.
class CharacterAccessory : public WornAccessory {
public:
    // "Hat", "Glasses", "Bag", ...
    virtual std::string type() const = 0;
    virtual std::shared_ptr<engine::Node> accessoryNode() = 0;
    // Where it sits when worn, in the space of the node that carries it.
    virtual engine::Vec2 finalPosition() const = 0;
};

}  // namespace game
