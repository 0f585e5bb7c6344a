#include "game/render/QKAsyncTextureLoader.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/textures/SpriteFrameCache.h"
#include "engine/textures/TextureCache.h"
#include "game/render/PreloadTarget.h"
#include "game/render/QKFileUtils.h"
#include "platform/app/Services.h"
#include "platform/log/Log.h"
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
    stopSheetThread();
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
    stopSheetThread();
    loadQueue_ = names;
    target_ = target;
    loading_ = true;
    atlases_.clear();
    finished_ = 0;
    nextImage_ = 0;
    imagesInFlight_ = 0;
    for (const std::string& name : names) {
        Atlas& atlas = atlases_.emplace_back();
        atlas.name = name;
        atlas.sheet = sheetNameForTexture(resolved(name));
    }
    auto* loop = runLoop();
    if (!loop) {
        loadSynchronously();
        return;
    }
    if (atlases_.empty()) {
        // Nothing to load: the caller still hears back, though never before this call returns.
        loop->postToMain(whileCurrent([](QKAsyncTextureLoader& loader) { loader.report(); }));
        return;
    }
    const engine::SpriteFrameCache::SheetReader reader = engine::SpriteFrameCache::sheetReader();
    if (!reader) {
        platform::logWarning("Game", "No sheet reader: the sprite sheets of %zu atlases left out",
                             names.size());
        for (Atlas& atlas : atlases_) atlas.sheetIn = true;
    } else {
        // The paths go to the worker by value, one job a sheet, parsed in order; it reads and
        // parses the property lists only, and hands the frames back to the main thread, where
        // the shared caches live. Each sheet counts as work under way until its answer has run
        // (or is dropped).
        auto parsedOne = whileCurrent([](QKAsyncTextureLoader& loader, std::size_t index,
                                         std::optional<engine::SpriteSheet> parsed) {
            loader.sheetParsed(index, std::move(parsed));
        });
        for (std::size_t i = 0; i < atlases_.size(); ++i) {
            sheets_.post(
                [reader, path = engine::TextureCache::fullPath(atlases_[i].sheet), parsedOne, i] {
                    auto parsed =
                        std::make_shared<std::optional<engine::SpriteSheet>>(reader(path));
                    return [parsedOne, i, parsed] { parsedOne(i, std::move(*parsed)); };
                },
                loop);
        }
    }
    requestImages();
}

void QKAsyncTextureLoader::loadSynchronously() {
    auto* director = engine::Director::current();
    const engine::SpriteFrameCache::SheetReader reader = engine::SpriteFrameCache::sheetReader();
    for (Atlas& atlas : atlases_) {
        if (!isSheetName(atlas.name) && director) {
            atlas.texture = director->textureCache().addImage(resolved(atlas.name));
        }
        if (reader) atlas.parsed = reader(engine::TextureCache::fullPath(atlas.sheet));
        atlas.imageIn = atlas.sheetIn = true;
    }
    addFinishedAtlases();
    if (atlases_.empty() && loading_) report();
}

void QKAsyncTextureLoader::requestImages() {
    auto* director = engine::Director::current();
    while (nextImage_ < finished_ + atlases_.size() && imagesInFlight_ < kImagesInFlight) {
        const std::size_t index = nextImage_++;
        Atlas& atlas = *atlasAt(index);
        // A sheet's own name: there is no image to decode, only its frames to look for.
        if (isSheetName(atlas.name)) {
            atlas.imageIn = true;
            continue;
        }
        if (!director) {
            platform::logWarning("Game", "No director: texture %s not loaded", atlas.name.c_str());
            atlas.imageIn = true;
            continue;
        }
        ++imagesInFlight_;
        // The engine decodes the image on its loader thread and uploads it on the main thread,
        // where the GL context is current; it answers on the main thread, with or without a
        // texture.
        director->textureCache().addImageAsync(
            resolved(atlas.name), whileCurrent([index](QKAsyncTextureLoader& loader,
                                                       std::shared_ptr<engine::Texture2D> texture) {
                loader.imageLoaded(index, std::move(texture));
            }));
    }
    addFinishedAtlases();
}

QKAsyncTextureLoader::Atlas* QKAsyncTextureLoader::atlasAt(std::size_t index) {
    if (index < finished_ || index - finished_ >= atlases_.size()) return nullptr;
    return &atlases_[index - finished_];
}

void QKAsyncTextureLoader::imageLoaded(std::size_t index,
                                       std::shared_ptr<engine::Texture2D> texture) {
    if (imagesInFlight_ > 0) --imagesInFlight_;
    if (Atlas* atlas = atlasAt(index)) {
        // The texture stays on the main thread: a GL object must never be freed elsewhere.
        atlas->texture = std::move(texture);
        atlas->imageIn = true;
    }
    requestImages();
}

void QKAsyncTextureLoader::sheetParsed(std::size_t index,
                                       std::optional<engine::SpriteSheet> parsed) {
    if (Atlas* atlas = atlasAt(index)) {
        atlas->parsed = std::move(parsed);
        atlas->sheetIn = true;
    }
    addFinishedAtlases();
}

void QKAsyncTextureLoader::addFinishedAtlases() {
    if (!loading_) return;
    std::size_t done = 0;
    while (done < atlases_.size() && atlases_[done].imageIn && atlases_[done].sheetIn) {
        addSheetFrames(atlases_[done]);
        ++done;
    }
    if (done == 0) return;
    atlases_.erase(atlases_.begin(), atlases_.begin() + static_cast<std::ptrdiff_t>(done));
    loadQueue_.erase(loadQueue_.begin(), loadQueue_.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                  done, loadQueue_.size())));
    finished_ += done;
    if (atlases_.empty()) report();
}

void QKAsyncTextureLoader::addSheetFrames(Atlas& atlas) {
    auto texture = std::move(atlas.texture);
    auto* director = engine::Director::current();
    if (!atlas.parsed || !director) return;  // the reader named the unreadable sheet
    if (!texture && isSheetName(atlas.name)) {
        // Only the sheet was asked for: its frames over its own atlas, which is usually in
        // the texture cache already; nothing is read again while its frames are all there.
        director->spriteFrameCache().addSpriteFramesWithFile(atlas.sheet);
        return;
    }
    if (!texture) {
        platform::logWarning("Game", "Sprite sheet %s left out: its texture did not load",
                             atlas.sheet.c_str());
        return;
    }
    director->spriteFrameCache().addSpriteFrames(*atlas.parsed, std::move(texture), atlas.sheet);
    atlas.parsed.reset();
}

void QKAsyncTextureLoader::report() {
    loading_ = false;
    loadQueue_.clear();
    atlases_.clear();
    stopSheetThread();
    auto target = target_.lock();
    target_.reset();
    if (target) target->preloadedTextures();
}

void QKAsyncTextureLoader::stopSheetThread() {
    sheets_.dropWaiting();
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
