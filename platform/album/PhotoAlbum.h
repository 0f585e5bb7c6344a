#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

// The user's photo album: pictures the game hands over stay there for the user, outside the
// game's own folders. Nothing is answered to the game: a picture that cannot be saved is logged
// and lost, and the game goes on.
class PhotoAlbum {
public:
    // Makes the bytes of a PNG file; nothing when it cannot (it says why itself).
    using PngMaker = std::function<std::optional<std::vector<std::uint8_t>>()>;

    virtual ~PhotoAlbum() = default;

    // Adds one picture. The album may call `png` on a thread of its own: encoding a large
    // picture takes longer than a frame.
    virtual void savePicture(PngMaker png) = 0;
};

// Makes and keeps every picture it is given, in order: the test double.
class RecordingPhotoAlbum : public PhotoAlbum {
public:
    void savePicture(PngMaker png) override {
        if (auto bytes = png()) pictures.push_back(std::move(*bytes));
    }

    std::vector<std::vector<std::uint8_t>> pictures;
};

}  // namespace platform
