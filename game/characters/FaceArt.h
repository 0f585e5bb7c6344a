#pragma once

#include <memory>
#include <string>

namespace engine {
class Sprite;
struct SpriteFrame;
}  // namespace engine

namespace game {

// The sprite frames of the character art, as the heads ask for them. A frame the cache lacks
// is a content fault: it is logged once per name and the layer stays empty, so the rig keeps
// its shape and every layer the figure needs still exists.
class FaceArt {
public:
    static std::shared_ptr<engine::SpriteFrame> frame(const std::string& name);
    // A sprite showing the frame, or an empty sprite when it is missing.
    static std::shared_ptr<engine::Sprite> sprite(const std::string& name);
    // Shows the frame on `sprite` when it exists.
    static void show(engine::Sprite& sprite, const std::string& name);
};

}  // namespace game
