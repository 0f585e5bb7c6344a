#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

    using Callback = std::function<void(std::shared_ptr<Texture2D>)>;

    explicit TextureCache(GLStateCache& state);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Loads the image file `name` (resolved to a file by the path resolver), or answers the
    // texture already loaded from that file. Null, with a log line, if it cannot be loaded.
    std::shared_ptr<Texture2D> addImage(const std::string& name);
    // Decodes on a loader thread and uploads on the main thread; `callback` always runs on the
    // main thread through the run loop, with the texture or with null, never before this call
    // returns.
    void addImageAsync(const std::string& name, Callback callback);
    std::shared_ptr<Texture2D> addImage(const std::string& key, Image image);
    std::shared_ptr<Texture2D> textureForKey(const std::string& key) const;
    // Takes a key or a name as addImage(name) took it.
    void removeTextureForKey(const std::string& key);
    void removeAllTextures() { textures_.clear(); }
    // Drops the textures nobody else holds.
    void removeUnusedTextures();
    std::size_t count() const { return textures_.size(); }
    // Each cached texture with its key (memory reports).
    void forEach(const std::function<void(const std::string& key, const Texture2D&)>& fn) const {
        for (const auto& [key, texture] : textures_) {
            if (texture) fn(key, *texture);
        }
    }
    // The keys of the textures held, in order.
    std::vector<std::string> keys() const;

    static std::string fullPath(const std::string& name);

private:
    struct Loader;
    std::shared_ptr<Texture2D> finishAsync(const std::string& path, std::optional<Image> image);

    GLStateCache& state_;
    std::map<std::string, std::shared_ptr<Texture2D>> textures_;
    std::map<std::string, std::vector<Callback>> waiting_;  // by path, decodes in flight
    std::shared_ptr<Loader> loader_;
};

}  // namespace engine
