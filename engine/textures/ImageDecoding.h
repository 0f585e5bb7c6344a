#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/textures/Image.h"

namespace engine {

// A picture from outside the game (PNG or JPEG, told apart by their signatures) decoded within
// the caller's bound: one with a side over `maxSide` is refused from the size in its header,
// before any pixel is decoded. Writes no log line: `reason` says why there is no image.
std::optional<Image> decodeImageWithin(const std::uint8_t* bytes, std::size_t size, int maxSide,
                                       std::string& reason);

}  // namespace engine
