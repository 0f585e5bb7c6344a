#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

    static constexpr int kMaxSide = 8192;

    static std::optional<Image> decodePNG(const std::uint8_t* bytes, std::size_t size);
    static std::optional<Image> loadPNG(const std::string& path);
    static std::optional<Image> decodeJPEG(const std::uint8_t* bytes, std::size_t size);
    // PNG or JPEG, told apart by their signatures.
    static std::optional<Image> decode(const std::uint8_t* bytes, std::size_t size);
    static std::optional<Image> load(const std::string& path);
    std::optional<std::vector<std::uint8_t>> encodePNG() const;
    // Writes atomically; logs and answers false on failure.
    bool savePNG(const std::string& path) const;

    void premultiply();
    void unpremultiply();
    void flipVertically();

    const std::uint8_t* pixel(int x, int y) const {
        return &pixels[(std::size_t(y) * width + x) * 4];
    }
};

}  // namespace engine
