#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/textures/Image.h"
#include "game/render/CollisionInfoStruct.h"

namespace engine {
class Node;
class Sprite;
class Texture2D;
}  // namespace engine

namespace game {

// Resource naming and the few image-file services the game needs. Art is named in code without
// a resolution suffix ("loading.plist", "emptyTexture.ccz", "photo_frame.png"); fullName picks
// the best variant the bundle holds for the device before the name goes to the engine.
class QKFileUtils {
public:
    // The bundle name of the best variant ("loading-hd.plist"), or "" when there is none.
    // "ccz" and "gz" stand for "pvr.ccz" and "pvr.gz"; two extensions are always removed to
    // find the base, so "a.b.png" is looked up as "a" + suffix + ".png".
    static std::string fullName(const std::string& name);
    // The resolution type of the variant fullName picks; 0 when there is none.
    static std::int32_t resolutionForFile(const std::string& name);
    // "" 1, "-hd" 2, "-ipad" 5, "-hd2" 6, anything else 0.
    static std::int32_t resolutionForSuffix(const std::string& suffix);
    // The bundle path of the name with `suffix` put in, whether or not the file exists.
    static std::string fullPathForFile(const std::string& name, const std::string& suffix);

    // A new texture (not cached) from the bundle PNG or JPEG of the resolved name; null, with
    // a log line, when there is no such image or it cannot be read.
    static std::shared_ptr<engine::Texture2D> textureWithName(const std::string& name);
    // A new texture from the documents file of that name; null when there is none.
    static std::shared_ptr<engine::Texture2D> loadTextureFromFile(const std::string& fileName);
    // A sprite of the documents file of that exact name when there is one, otherwise of the
    // cached sprite frame of that name; null when neither exists.
    static std::shared_ptr<engine::Sprite> spriteWithSpriteFrameName(const std::string& name);
    // Writes the image as PNG over the documents file of that name, atomically. A failure is
    // only logged. Safe on a background thread.
    static void saveImage(const engine::Image& image, const std::string& fileName);
    // The node drawn offscreen at one pixel per point of its content size (premultiplied);
    // null, logged, when there is no director or no framebuffer.
    static std::optional<engine::Image> createUIImageFromNode(engine::Node& node);
    // One cell per pixel, set where the pixel's alpha is not 0.
    static CollisionInfoStruct collisionMapFromImage(const engine::Image& image);
};

}  // namespace game
