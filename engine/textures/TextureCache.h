#pragma once

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>

#include "engine/textures/Texture2D.h"

namespace engine {

// Textures by file name. The cache shares ownership with whoever draws a texture, so removing
// a texture from the cache never frees one a sprite still shows.
class TextureCache {
public:
    // Turns a resource name into the file to load (resolution variants, bundle or documents).
    using PathResolver = std::function<std::string(const std::string& name)>;
    // Decodes an image file of any format the game ships; must be safe on a loader thread.
    using ImageReader = std::function<std::optional<Image>(const std::string& path)>;

    // The resources layer installs these; by default names are bundle-relative and only PNG
    // and JPEG files are read.
    static void setPathResolver(PathResolver resolver);
    static void setImageReader(ImageReader reader);
    static std::optional<Image> readImage(const std::string& path);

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
