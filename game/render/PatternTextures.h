#pragma once

#include <memory>
#include <string>

namespace engine {
class Texture2D;
}  // namespace engine

namespace game {

// The garment patterns a new game starts with.
class PatternTextures {
public:
    // A pattern of one colour: the colour's swatch drawn over a new texture the size of the
    // bundle's blank pattern, a texture of its own on every call so that every garment paints
    // on its own. Null when there is no director or no blank pattern; blank when the colour is
    // missing.
    static std::shared_ptr<engine::Texture2D> plainColour(const std::string& colour);
};

}  // namespace game
