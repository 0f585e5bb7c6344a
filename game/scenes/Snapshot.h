#pragma once

#include <functional>
#include <memory>

#include "engine/base/Geometry.h"
#include "engine/textures/Image.h"

namespace engine {
class RenderTexture;
class Texture2D;
}  // namespace engine

namespace game {

// A square picture of part of a scene, as the picture buttons take them: drawn into a square,
// read back, kept in the photo album while the "character_snapshot_enabled" setting is on and
// made a texture to show. A whole picture is 16 MiB on a tablet at two pixels per point, so at
// most two are held at once: the square is let go as soon as it is read back, the texture is
// made from the read-back without a copy, and the album shares the read-back instead of copying
// it and lets go of it once it is encoded. Main thread only.
struct Snapshot {
    // The setting that keeps pictures in the album.
    static constexpr const char* kAlbumSetting = "character_snapshot_enabled";

    // The picture with straight alpha, top row first; null when none could be made.
    std::shared_ptr<const engine::Image> image;
    // The same picture to show; null when none could be made.
    std::shared_ptr<engine::Texture2D> texture;

    // `side` x `side` points cleared to `clear`, with `draw` visiting nodes into it. What the
    // drawing holds goes with `draw` once the square is drawn. `log` begins the log lines of a
    // picture that cannot be made, for which nothing is shown.
    static Snapshot take(int side, engine::Color4F clear,
                         std::function<void(engine::RenderTexture&)> draw, const char* log);
    // Hands the picture to the photo album while the "character_snapshot_enabled" setting is
    // on; the album holds it until it is encoded. Nothing otherwise.
    static void keepInAlbum(std::shared_ptr<const engine::Image> image, const char* log);
};

}  // namespace game
