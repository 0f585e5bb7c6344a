#pragma once

#include <string>

namespace game {

// The game's texts for the player, by key, from the bundle's strings table "strings.json" (one
// JSON object of keys and texts). A key the table does not have, or no table, gives `fallback`.
class LocalizedStrings {
public:
    static constexpr const char* kTableName = "strings.json";

    static std::string text(const std::string& key, const std::string& fallback = "");
};

}  // namespace game
