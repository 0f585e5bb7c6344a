#pragma once

#include <cstdint>

namespace game {

// Which garment board the workbench shows; the value saved in the game state. The numbers are
// the same whether or not the sleeves board exists.
enum WorkSurfaceIndex : std::int32_t {
    WorkSurfaceShirtArms = 0,
    WorkSurfaceShirtBody = 1,
    WorkSurfacePants = 2,
};

}  // namespace game
