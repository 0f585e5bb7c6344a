#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/textures/SpriteFrame.h"
#include "platform/runloop/Liveness.h"

namespace engine {
class Texture2D;
}

namespace game {

class PreloadTarget;

// Loads a list of texture atlases one after another without blocking the main thread, so the
// loading screen keeps animating: for each name the engine decodes the image on its loader
// thread and uploads it on the main thread (the GL context lives there), then the atlas's
// sprite-frame list is read and parsed on a thread of its own and its frames go into the frame
// cache on the main thread. When the whole list is in, the target is told once.
//
// Names are texture files without resolution suffix, with their extensions ("background.pvr.ccz",
// "main_GUI.png"); each atlas's sheet is the resolved name with its last two extensions
// replaced by ".plist". A sheet's own name (".plist") skips the image: its frames go into the
// frame cache over the atlas the sheet names, usually cached already. Main thread only.
class QKAsyncTextureLoader {
public:
    QKAsyncTextureLoader();
    // Cancels what is still pending; nothing runs for a freed loader.
    ~QKAsyncTextureLoader();
    QKAsyncTextureLoader(const QKAsyncTextureLoader&) = delete;
    QKAsyncTextureLoader& operator=(const QKAsyncTextureLoader&) = delete;

    // Loads the names in order and then tells the target, always once, whatever could not be
    // loaded: a missing image or an unreadable sheet only leaves its frames out, and an empty
    // list is reported on the next turn of the run loop. The target is held weakly: a target
    // freed meanwhile is not told. A new list replaces one still loading, whose target is then
    // not told.
    void preloadTextures(const std::vector<std::string>& names,
                         const std::weak_ptr<PreloadTarget>& target);
    // For each name in order: the frames of its sheet leave the frame cache, and the texture
    // leaves the texture cache under the name as given and under its resolved name. Sprites
    // still showing it keep it.
    static void unloadTextures(const std::vector<std::string>& names);

    // The sheet of a texture name: the name with its last two extensions replaced by ".plist"
    // ("a-hd.pvr.ccz" and "a-hd.png" both give "a-hd.plist").
    static std::string sheetNameForTexture(const std::string& name);

    // Names still to load, the first one in progress; empty when idle.
    const std::vector<std::string>& loadQueue() const { return loadQueue_; }
    bool isLoading() const { return loading_; }

private:
    void loadNextTexture();
    void addedToTextureCache(std::shared_ptr<engine::Texture2D> texture);
    void addSheetFrames(const std::string& sheet, std::optional<engine::SpriteSheet> parsed);
    void finishedLoadingTexture();
    void report();
    void joinSheetThread();
    // `step` as a callback that runs on this loader only while it lives and still loads the
    // list it was made for.
    template <class Step>
    auto whileCurrent(Step step);

    std::vector<std::string> loadQueue_;
    std::weak_ptr<PreloadTarget> target_;
    // The current name's texture, from its upload until its sheet's frames are added.
    std::shared_ptr<engine::Texture2D> pendingTexture_;
    bool loading_ = false;
    // Bumped by every new list, so that steps of a replaced list do nothing.
    unsigned generation_ = 0;
    // Answers for callbacks that come back on the main thread: ended once the loader is gone.
    platform::Liveness alive_;
    std::thread sheetThread_;
};

}  // namespace game
