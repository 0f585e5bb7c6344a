#pragma once

#include <cstdint>
#include <vector>

namespace game {

// The hit mask of a garment cut: one byte per cell, rows from the top, nonzero where the cut's
// art is not fully transparent. Whoever holds the record owns its cells; an empty record
// (0 x 0) means no mask.
struct CollisionInfoStruct {
    std::vector<std::uint8_t> collisionMap;
    std::int32_t width = 0;
    std::int32_t height = 0;

    // Whether the point (x, y), y counted up from the bottom row and both truncated toward
    // zero, falls on a solid cell. The first row and column never count.
    bool isSolidAt(float x, float y) const {
        // Compared before truncating, so no out-of-range float reaches an integer.
        if (!(x >= 1) || !(y >= 1) || !(x < float(width)) || !(y < float(height))) return false;
        const auto cx = static_cast<std::int64_t>(x);
        const auto row = std::int64_t(height) - static_cast<std::int64_t>(y);
        if (cx >= width || row <= 0) return false;
        const auto index = static_cast<std::size_t>(cx + std::int64_t(width) * row);
        return index < collisionMap.size() && collisionMap[index] != 0;
    }
};

}  // namespace game
