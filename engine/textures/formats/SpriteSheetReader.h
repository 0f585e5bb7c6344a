#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/textures/SpriteFrame.h"

namespace engine {

// Reads sprite-sheet property lists (XML or binary): "frames" maps each frame name to a
// record whose layout "metadata"/"format" gives (0 to 3), and "metadata"/"textureFileName"
// may name the atlas. Any record that does not match its format refuses the whole sheet, so a
// half-read sheet never hands out frames pointing at the wrong place.
class SpriteSheetReader {
public:
    // No sheet the game ships comes near this; a larger file is refused unread.
    static constexpr std::uint64_t kMaxFileBytes = std::uint64_t(8) << 20;
    // Coordinates beyond this cannot be in any atlas we load.
    static constexpr double kMaxCoordinate = 1 << 20;

    // Null, with one log line naming the file and the reason, when the sheet is missing or
    // malformed.
    static std::optional<SpriteSheet> readFile(const std::string& path);
    static std::optional<SpriteSheet> parse(const std::uint8_t* bytes, std::size_t size,
                                            std::string& reason);
};

}  // namespace engine
