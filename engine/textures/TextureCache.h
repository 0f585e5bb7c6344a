#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/textures/Texture2D.h"

namespace engine {

// Textures by file name. The cache shares ownership with whoever draws a texture, so removing
// a texture from the cache never frees one a sprite still shows.
class TextureCache {
public:
    explicit TextureCache(GLStateCache& state) : state_(state) {}

    // Loads the image file `name` (relative names are looked up in the bundle folder), or answers
    // the texture already loaded under that name. Null, with a log line, if it cannot be loaded.
    std::shared_ptr<Texture2D> addImage(const std::string& name);
    std::shared_ptr<Texture2D> addImage(const std::string& key, Image image);
    std::shared_ptr<Texture2D> textureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeAllTextures() { textures_.clear(); }
    // Drops the textures nobody else holds.
    void removeUnusedTextures();
    std::size_t count() const { return textures_.size(); }

    static std::string fullPath(const std::string& name);

private:
    GLStateCache& state_;
    std::map<std::string, std::shared_ptr<Texture2D>> textures_;
};

}  // namespace engine
