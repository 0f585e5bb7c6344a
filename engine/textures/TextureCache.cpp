#include "engine/textures/TextureCache.h"

#include <malloc.h>

#include <utility>
#include <vector>

#include "platform/app/Services.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/runloop/BackgroundWorker.h"
#include "platform/runloop/RunLoop.h"

namespace engine {

namespace {
TextureCache::PathResolver& resolverSlot() {
    static TextureCache::PathResolver resolver;
    return resolver;
}
TextureCache::ImageReader& readerSlot() {
    static TextureCache::ImageReader reader;
    return reader;
}
}  // namespace

void TextureCache::setPathResolver(PathResolver resolver) {
    resolverSlot() = std::move(resolver);
}

void TextureCache::setImageReader(ImageReader reader) {
    readerSlot() = std::move(reader);
}

std::optional<Image> TextureCache::readImage(const std::string& path) {
    if (const auto& reader = readerSlot()) return reader(path);
    return Image::load(path);
}

std::string TextureCache::fullPath(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    if (const auto& resolver = resolverSlot()) return resolver(name);
    if (auto* files = platform::Services::current().files) return files->bundleFile(name);
    return name;
}

// Two images decode side by side on the worker (no more: each holds a whole picture's pixels
// until its upload). Finished decodes go back to the main thread through the run loop, in
// whatever order they finish; `alive` tells them whether the cache still exists.
struct TextureCache::Loader {
    static constexpr int kDecodesAtOnce = 2;
    platform::BackgroundWorker::Queue queue{"Texture decodes", kDecodesAtOnce};
    std::shared_ptr<TextureCache*> alive;
};

TextureCache::TextureCache(GLStateCache& state) : state_(state) {}

TextureCache::~TextureCache() {
    if (!loader_) return;
    // Decodes not started are dropped; a running one finishes and finds the cache gone.
    loader_->alive.reset();
    loader_.reset();
}

std::shared_ptr<Texture2D> TextureCache::addImage(const std::string& name) {
    const std::string path = fullPath(name);
    if (auto found = textureForKey(path)) return found;
    // The image reader has said why, naming the file.
    auto image = readImage(path);
    if (!image) return nullptr;
    return addImage(path, std::move(*image));
}

void TextureCache::addImageAsync(const std::string& name, Callback callback) {
    auto* runLoop = platform::Services::current().runLoop;
    if (!runLoop) {
        platform::logWarning("Engine", "No run loop: loading texture %s synchronously",
                             name.c_str());
        if (callback) callback(addImage(name));
        return;
    }
    const std::string path = fullPath(name);
    if (auto found = textureForKey(path)) {
        runLoop->postToMain([callback, found] {
            if (callback) callback(found);
        });
        return;
    }
    auto& waiting = waiting_[path];
    waiting.push_back(std::move(callback));
    if (waiting.size() > 1) return;  // already on its way
    if (!loader_) {
        loader_ = std::make_shared<Loader>();
        loader_->alive = std::make_shared<TextureCache*>(this);
    }
    // `cache` is taken here: the destructor resets `alive` on the main thread, so the worker
    // never reads it.
    loader_->queue.post(
        [path, cache = std::weak_ptr<TextureCache*>(loader_->alive)] {
            auto image = std::make_shared<std::optional<Image>>(readImage(path));
            return [cache, path, image] {
                if (auto owner = cache.lock()) (*owner)->finishAsync(path, std::move(*image));
            };
        },
        runLoop);
}

std::shared_ptr<Texture2D> TextureCache::finishAsync(const std::string& path,
                                                     std::optional<Image> image) {
    std::shared_ptr<Texture2D> texture = textureForKey(path);
    if (!texture && image) texture = addImage(path, std::move(*image));
    auto callbacks = std::move(waiting_[path]);
    waiting_.erase(path);
    for (auto& callback : callbacks) {
        if (callback) callback(texture);
    }
    // The decoded pixels were made in the loader thread's malloc arena, which keeps them
    // resident after the upload freed them; with no load left, that memory goes back.
    if (waiting_.empty()) malloc_trim(0);
    return texture;
}

std::shared_ptr<Texture2D> TextureCache::addImage(const std::string& key, Image image) {
    auto texture = Texture2D::fromImage(std::move(image), state_);
    if (texture) textures_[key] = texture;
    return texture;
}

std::shared_ptr<Texture2D> TextureCache::textureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    // Loaded by name, a texture sits under its resolved path.
    if (textures_.erase(key) == 0) textures_.erase(fullPath(key));
}

std::vector<std::string> TextureCache::keys() const {
    std::vector<std::string> out;
    out.reserve(textures_.size());
    for (const auto& [key, texture] : textures_) out.push_back(key);
    return out;
}

void TextureCache::removeUnusedTextures() {
    std::erase_if(textures_, [](const auto& entry) { return entry.second.use_count() == 1; });
}

}  // namespace engine
