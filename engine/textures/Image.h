#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/views/Picture.h"

namespace engine {

// An RGBA8 bitmap, rows from the top, straight (not premultiplied) alpha unless said.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes
    bool premultiplied = false;
    // How the pixels must be turned to stand upright, as cameras and photo libraries tag
    // photos: 0 up, 1 down, 2 left, 3 right, 4 to 7 the same mirrored.
    int orientation = 0;

    // What a decoded file may be: a side up to kMaxSide, and at most kMaxPixels in all (a
    // 4096 x 2048 texture, 32 MiB), so a small file cannot claim gigabytes.
    static constexpr int kMaxSide = 8192;
    static constexpr std::uint64_t kMaxPixels = 4096ull * 2048;
    // libjpeg's own working memory (a progressive JPEG keeps every coefficient of the image)
    // and the number of scans it may read.
    static constexpr long kMaxJpegMemory = 64l << 20;
    static constexpr int kMaxJpegScans = 100;

    // Each refusal is logged once: the decoders say why, the loaders name the file as well.
    static std::optional<Image> decodePNG(const std::uint8_t* bytes, std::size_t size);
    static std::optional<Image> loadPNG(const std::string& path);
    static std::optional<Image> decodeJPEG(const std::uint8_t* bytes, std::size_t size);
    // PNG or JPEG, told apart by their signatures.
    static std::optional<Image> decode(const std::uint8_t* bytes, std::size_t size);
    static std::optional<Image> load(const std::string& path);
    std::optional<std::vector<std::uint8_t>> encodePNG() const;
    // Writes atomically; logs and answers false on failure.
    bool savePNG(const std::string& path) const;

    // The platform's picture as an image, and back: the one way between the two. A picture
    // in another format is converted to straight RGBA; the picture made from an image holds
    // its pixels as they are (RGBA, premultiplied only when the image is).
    static Image fromPicture(platform::Picture picture);
    platform::Picture toPicture() const;

    void premultiply();
    void unpremultiply();
    void flipVertically();

    const std::uint8_t* pixel(int x, int y) const {
        return &pixels[(std::size_t(y) * width + x) * 4];
    }
};

}  // namespace engine
