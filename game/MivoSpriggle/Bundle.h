#pragma once

#include <optional>
#include <string>

#include "engine/textures/Image.h"

namespace game {

// Images of the in-house library.
class Bundle {
public:
    // The image of that name from the game's bundle; failing that, from the library bundle.
    // In each, the file of that very name or else that name with ".png". Absent when neither
    // has it.
    static std::optional<engine::Image> bundleImageNamed(const std::string& name);
};

}  // namespace game
