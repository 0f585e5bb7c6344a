#include "game/render/QKAsyncTextureLoader.h"

#include "engine/Director.h"
#include "engine/textures/SpriteFrameCache.h"
#include "engine/textures/TextureCache.h"
#include "game/render/PreloadTarget.h"
#include "game/render/QKFileUtils.h"
#include "platform/app/Services.h"
#include "platform/log/Log.h"
#include "platform/runloop/OffThreadWork.h"
#include "platform/runloop/RunLoop.h"

namespace game {

template <class Step>
auto QKAsyncTextureLoader::whileCurrent(Step step) {
    return [this, alive = alive_.watch(), generation = generation_,
            step = std::move(step)](auto&&... args) {
        if (alive && generation_ == generation) {
            step(*this, std::forward<decltype(args)>(args)...);
        }
    };
}

namespace {

platform::RunLoop* runLoop() {
    return platform::Services::current().runLoop;
}

// The resolved name, or the name as given when the bundle has no variant of it (the engine
// then names the missing file in its log line).
std::string resolved(const std::string& name) {
    std::string full = QKFileUtils::fullName(name);
    return full.empty() ? name : full;
}

bool isSheetName(const std::string& name) {
    const std::string extension = ".plist";
    return name.size() > extension.size() &&
           name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

}  // namespace

QKAsyncTextureLoader::QKAsyncTextureLoader() = default;

QKAsyncTextureLoader::~QKAsyncTextureLoader() {
    if (auto* loop = runLoop()) loop->cancelAll(this);
    alive_.end();
    joinSheetThread();
}

std::string QKAsyncTextureLoader::sheetNameForTexture(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::string base = name;
    for (int i = 0; i < 2; ++i) {
        const std::size_t dot = base.rfind('.');
        if (dot == std::string::npos || dot < start) break;
        base.resize(dot);
    }
    return base + ".plist";
}

void QKAsyncTextureLoader::preloadTextures(const std::vector<std::string>& names,
                                           const std::weak_ptr<PreloadTarget>& target) {
    ++generation_;
    loadQueue_ = names;
    target_ = target;
    loading_ = true;
    pendingTexture_.reset();
    if (!loadQueue_.empty()) {
        loadNextTexture();
        return;
    }
    // Nothing to load: the caller still hears back, though never before this call returns.
    auto* loop = runLoop();
    if (!loop) {
        report();
        return;
    }
    loop->postToMain(whileCurrent([](QKAsyncTextureLoader& loader) { loader.report(); }));
}

void QKAsyncTextureLoader::loadNextTexture() {
    if (loadQueue_.empty()) return;
    // A sheet's own name: there is no image to decode, only its frames to look for.
    if (isSheetName(loadQueue_.front())) {
        addedToTextureCache(nullptr);
        return;
    }
    auto* director = engine::Director::current();
    if (!director) {
        platform::log("No director: texture %s not loaded", loadQueue_.front().c_str());
        addedToTextureCache(nullptr);
        return;
    }
    // The engine decodes the image on its loader thread and uploads it on the main thread,
    // where the GL context is current; it answers on the main thread, with or without a
    // texture.
    director->textureCache().addImageAsync(
        resolved(loadQueue_.front()),
        whileCurrent([](QKAsyncTextureLoader& loader, std::shared_ptr<engine::Texture2D> texture) {
            loader.addedToTextureCache(std::move(texture));
        }));
}

void QKAsyncTextureLoader::addedToTextureCache(std::shared_ptr<engine::Texture2D> texture) {
    // The texture stays on the main thread: a GL object must never be freed elsewhere.
    pendingTexture_ = std::move(texture);
    const std::string sheet = sheetNameForTexture(resolved(loadQueue_.front()));
    const std::string path = engine::TextureCache::fullPath(sheet);
    const engine::SpriteFrameCache::SheetReader reader = engine::SpriteFrameCache::sheetReader();
    auto* loop = runLoop();
    if (!loop || !reader) {
        addSheetFrames(sheet, reader ? reader(path) : std::nullopt);
        finishedLoadingTexture();
        return;
    }
    joinSheetThread();
    // The names go to the sheet thread by value; it reads and parses the property list only,
    // and hands the frames back to the main thread, where the shared caches live.
    auto read = whileCurrent(
        [sheet](QKAsyncTextureLoader& loader, std::optional<engine::SpriteSheet> parsed) {
            loader.addSheetFrames(sheet, std::move(parsed));
            loader.finishedLoadingTexture();
        });
    // Only the answer posted back holds the ticket: the work is over once it has run.
    sheetThread_ =
        std::thread([reader, path, loop, read, work = platform::OffThreadWork::begin()]() mutable {
            auto parsed = std::make_shared<std::optional<engine::SpriteSheet>>(reader(path));
            loop->postToMain([read, parsed, work = std::move(work)] { read(std::move(*parsed)); });
        });
}

void QKAsyncTextureLoader::addSheetFrames(const std::string& sheet,
                                          std::optional<engine::SpriteSheet> parsed) {
    auto texture = std::move(pendingTexture_);
    auto* director = engine::Director::current();
    if (!engine::SpriteFrameCache::sheetReader()) {
        platform::log("No sheet reader: sprite sheet %s left out", sheet.c_str());
    }
    if (!parsed || !director) return;  // the reader named the unreadable sheet
    if (!texture && !loadQueue_.empty() && isSheetName(loadQueue_.front())) {
        // Only the sheet was asked for: its frames over its own atlas, which is usually in
        // the texture cache already; nothing is read again while its frames are all there.
        director->spriteFrameCache().addSpriteFramesWithFile(sheet);
        return;
    }
    if (!texture) {
        platform::log("Sprite sheet %s left out: its texture did not load", sheet.c_str());
        return;
    }
    director->spriteFrameCache().addSpriteFrames(*parsed, std::move(texture), sheet);
}

void QKAsyncTextureLoader::finishedLoadingTexture() {
    if (!loadQueue_.empty()) loadQueue_.erase(loadQueue_.begin());
    if (loadQueue_.empty()) {
        report();
        return;
    }
    auto* loop = runLoop();
    if (!loop) {
        loadNextTexture();
        return;
    }
    // A turn of the run loop between two atlases lets a frame be drawn.
    loop->callAfter(0.001, this,
                    whileCurrent([](QKAsyncTextureLoader& loader) { loader.loadNextTexture(); }));
}

void QKAsyncTextureLoader::report() {
    loading_ = false;
    loadQueue_.clear();
    auto target = target_.lock();
    target_.reset();
    if (target) target->preloadedTextures();
}

void QKAsyncTextureLoader::joinSheetThread() {
    if (sheetThread_.joinable()) sheetThread_.join();
}

void QKAsyncTextureLoader::unloadTextures(const std::vector<std::string>& names) {
    auto* director = engine::Director::current();
    if (!director) return;
    for (const std::string& name : names) {
        director->spriteFrameCache().removeSpriteFramesFromFile(
            resolved(sheetNameForTexture(name)));
        auto& textures = director->textureCache();
        textures.removeTextureForKey(engine::TextureCache::fullPath(name));
        textures.removeTextureForKey(engine::TextureCache::fullPath(resolved(name)));
    }
}

}  // namespace game
