#include "engine/textures/TextureCache.h"

#include <malloc.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>
#include <tuple>
#include <utility>

#include "platform/app/Services.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/runloop/OffThreadWork.h"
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

// Two loader threads, started on the first asynchronous load, so that two images decode side by
// side (no more: each holds a whole picture's pixels until its upload). Finished decodes go back
// to the main thread through the run loop, in whatever order they finish; `alive` tells them
// whether the cache still exists.
struct TextureCache::Loader {
    std::mutex mutex;
    std::condition_variable wake;
    // Each path with the ticket that counts its decode as work under way.
    std::deque<std::pair<std::string, platform::OffThreadWork::Ticket>> queue;
    bool stopping = false;
    std::vector<std::thread> threads;
    std::shared_ptr<TextureCache*> alive;

    // `cache` is taken before the thread starts: the destructor resets `alive` on the main
    // thread, so the loader thread never reads it.
    void run(platform::RunLoop* runLoop, std::weak_ptr<TextureCache*> cache) {
        for (;;) {
            std::string path;
            platform::OffThreadWork::Ticket work;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !queue.empty(); });
                if (stopping) return;
                std::tie(path, work) = std::move(queue.front());
                queue.pop_front();
            }
            auto image = std::make_shared<std::optional<Image>>(readImage(path));
            runLoop->postToMain([cache, path, image, work = std::move(work)] {
                if (auto owner = cache.lock()) (*owner)->finishAsync(path, std::move(*image));
            });
        }
    }
};

TextureCache::TextureCache(GLStateCache& state) : state_(state) {}

TextureCache::~TextureCache() {
    if (!loader_) return;
    loader_->alive.reset();
    {
        std::lock_guard lock(loader_->mutex);
        loader_->stopping = true;
    }
    loader_->wake.notify_all();
    for (std::thread& thread : loader_->threads) thread.join();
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
        platform::log("No run loop: loading texture %s synchronously", name.c_str());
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
        constexpr int kLoaderThreads = 2;
        for (int i = 0; i < kLoaderThreads; ++i) {
            loader_->threads.emplace_back([loader = loader_.get(), runLoop,
                                           cache = std::weak_ptr<TextureCache*>(loader_->alive)] {
                loader->run(runLoop, cache);
            });
        }
    }
    {
        std::lock_guard lock(loader_->mutex);
        loader_->queue.emplace_back(path, platform::OffThreadWork::begin());
    }
    loader_->wake.notify_one();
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
