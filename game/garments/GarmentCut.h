#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// The cut a garment piece is built in: the catalogue of cuts it switches between (a cut's index
// is its place in the list), the one it wears and the vertical scale of its stretchable middle.
struct GarmentCut {
    std::vector<std::string> shapes;
    std::int32_t shape = 0;
    float scaleY = 0;
};

}  // namespace game
