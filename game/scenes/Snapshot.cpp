/*
 * Draws nodes into an off-screen square, reads the pixels back once and lets the texture and the
 * album share that one image. take() calls keepInAlbum() itself, so its callers need not.
 */
#include "game/scenes/Snapshot.h"

#include <utility>

#include "engine/Director.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/textures/Texture2D.h"
#include "platform/album/PhotoAlbum.h"
#include "platform/app/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Log.h"

namespace game {

Snapshot Snapshot::take(int side, engine::Color4F clear,
                        std::function<void(engine::RenderTexture&)> draw, const char* log) {
    auto* director = engine::Director::current();
    auto target = director ? engine::RenderTexture::create(side, side) : nullptr;
    if (!target) {
        platform::logWarning("Game", "%s: no render target for the picture; nothing is shown", log);
        return {};
    }
    target->beginWithClear(clear);
    if (draw) draw(*target);
    target->end();
    // Releases what the drawing captured before the read-back takes its own memory.
    draw = nullptr;
    std::optional<engine::Image> read = target->readPixels();
    target.reset();
    if (!read) {
        platform::logWarning("Game", "%s: the picture could not be read back; nothing is shown",
                             log);
        return {};
    }
    // Straight alpha is needed before the texture and the album get the image, since both work
    // from these same pixels.
    read->unpremultiply();
    Snapshot shot;
    auto image = std::make_shared<engine::Image>(std::move(*read));
    read.reset();
    shot.texture = engine::Texture2D::fromKeptImage(*image, director->glState());
    // A failed texture does not end the work: the image is still returned and offered to the
    // album, so a caller may get an image with a null texture.
    if (!shot.texture) {
        platform::logWarning("Game", "%s: no texture for the picture; nothing is shown", log);
    }
    shot.image = std::move(image);
    keepInAlbum(shot.image, log);
    return shot;
}

void Snapshot::keepInAlbum(std::shared_ptr<const engine::Image> image, const char* log) {
    if (!image) return;
    platform::UserDefaults* defaults = platform::Services::current().defaults;
    // Missing defaults count as the setting being off, without a log line; a missing album is
    // logged only when the setting is on.
    if (!defaults || !defaults->boolForKey(kAlbumSetting)) return;
    platform::PhotoAlbum* album = platform::Services::current().album;
    if (!album) {
        platform::logWarning("Game", "%s: no photo album on this device; the picture is not kept",
                             log);
        return;
    }
    // The album's copy is this one: the maker lets go of it with its last holder.
    album->savePicture([image = std::move(image)] { return image->encodePNG(); });
}

}  // namespace game
