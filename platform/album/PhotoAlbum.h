#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// The user's photo album: pictures the game hands over stay there for the user, outside the
// game's own folders. Nothing is answered to the game: a picture that cannot be saved is logged
// and lost, and the game goes on.
class PhotoAlbum {
public:
    virtual ~PhotoAlbum() = default;

    // Adds one picture, the bytes of a PNG file.
    virtual void savePicture(std::vector<std::uint8_t> png) = 0;
};

// Keeps every picture it is given, in order: the test double.
class RecordingPhotoAlbum : public PhotoAlbum {
public:
    void savePicture(std::vector<std::uint8_t> png) override { pictures.push_back(std::move(png)); }

    std::vector<std::vector<std::uint8_t>> pictures;
};

}  // namespace platform
