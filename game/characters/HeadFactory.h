#pragma once

#include <memory>
#include <string>

namespace game {

class Head;

// Makes the head kind of a character.
class HeadFactory {
public:
    // "girl", "guy", "Sloth" or "Lynx", exactly; any other name gives null, logged.
    static std::shared_ptr<Head> getCharacterWithName(const std::string& name);
};

}  // namespace game
