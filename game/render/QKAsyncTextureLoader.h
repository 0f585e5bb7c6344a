#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/textures/SpriteFrame.h"
#include "platform/runloop/BackgroundWorker.h"
#include "platform/runloop/Liveness.h"

namespace engine {
class Texture2D;
}

namespace game {

class PreloadTarget;

// Loads a list of texture atlases without blocking the main thread, so the loading screen keeps
// animating: the engine decodes each image on its loader thread and uploads it on the main
// thread (the GL context lives there), while the atlases' sprite-frame lists are read and parsed
// on the background worker, one after another. The next image is already asked for while the last one is
// decoding, so decodes follow each other without waiting for the main thread, yet no more than
// two decoded images wait for their upload at a time. Whatever has come back is taken in on one
// turn of the run loop. Frames go into the frame cache on the main thread in the list's order,
// each atlas's once both its texture and its sheet are in; when the whole list is in, the target
// is told once.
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

    // How many images are asked of the texture cache at most before the first of them is back.
    static constexpr std::size_t kImagesInFlight = 2;

private:
    // One name of the list on its way in.
    struct Atlas {
        std::string name;
        std::string sheet;  // resolved sheet name
        bool imageIn = false;
        bool sheetIn = false;
        std::shared_ptr<engine::Texture2D> texture;
        std::optional<engine::SpriteSheet> parsed;
    };

    void loadSynchronously();
    void requestImages();
    void imageLoaded(std::size_t index, std::shared_ptr<engine::Texture2D> texture);
    void sheetParsed(std::size_t index, std::optional<engine::SpriteSheet> parsed);
    void addFinishedAtlases();
    void addSheetFrames(Atlas& atlas);
    void report();
    void stopSheetThread();
    Atlas* atlasAt(std::size_t index);
    // `step` as a callback that runs on this loader only while it lives and still loads the
    // list it was made for.
    template <class Step>
    auto whileCurrent(Step step);

    std::vector<std::string> loadQueue_;
    // The atlases not yet in, front first; the front one's absolute index in the list is
    // `finished_`.
    std::vector<Atlas> atlases_;
    std::size_t finished_ = 0;
    // Images asked for so far (absolute index of the next to ask) and those not answered yet.
    std::size_t nextImage_ = 0;
    std::size_t imagesInFlight_ = 0;
    std::weak_ptr<PreloadTarget> target_;
    bool loading_ = false;
    // Bumped by every new list, so that steps of a replaced list do nothing.
    unsigned generation_ = 0;
    // Answers for callbacks that come back on the main thread: ended once the loader is gone.
    platform::Liveness alive_;
    // The sheets' reading and parsing, one after another.
    platform::BackgroundWorker::Queue sheets_{"Sprite sheets"};
};

}  // namespace game
