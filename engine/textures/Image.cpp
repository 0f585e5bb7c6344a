#include "engine/textures/Image.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace engine {

std::optional<Image> Image::decodePNG(const std::uint8_t* bytes, std::size_t size) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes, size)) {
        platform::log("Failed to read PNG: %s", png.message);
        return std::nullopt;
    }
    if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide) {
        platform::log("Refusing PNG of %ux%u pixels", png.width, png.height);
        png_image_free(&png);
        return std::nullopt;
    }
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        platform::log("Failed to decode PNG: %s", png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

std::optional<Image> Image::loadPNG(const std::string& path) {
    auto bytes = platform::Files::readFile(path);
    if (!bytes) {
        platform::log("Failed to open image %s", path.c_str());
        return std::nullopt;
    }
    auto image = decodePNG(bytes->data(), bytes->size());
    if (!image)
        platform::log("Failed to load image %s", path.c_str());
    return image;
}

std::optional<std::vector<std::uint8_t>> Image::encodePNG() const {
    if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * height * 4) {
        platform::log("Cannot encode an empty or malformed image as PNG");
        return std::nullopt;
    }
    const Image* source = this;
    Image straight;
    if (premultiplied) {
        straight = *this;
        straight.unpremultiply();
        source = &straight;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, source->pixels.data(), 0, nullptr)) {
        platform::log("Failed to encode PNG: %s", png.message);
        return std::nullopt;
    }
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, source->pixels.data(), 0, nullptr)) {
        platform::log("Failed to encode PNG: %s", png.message);
        return std::nullopt;
    }
    out.resize(size);
    return out;
}

bool Image::savePNG(const std::string& path) const {
    auto bytes = encodePNG();
    return bytes && platform::Files::writeFileAtomically(path, *bytes);
}

void Image::premultiply() {
    if (premultiplied)
        return;
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const unsigned a = pixels[i + 3];
        for (int c = 0; c < 3; ++c)
            pixels[i + c] = static_cast<std::uint8_t>((pixels[i + c] * a + 127) / 255);
    }
    premultiplied = true;
}

void Image::unpremultiply() {
    if (!premultiplied)
        return;
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const unsigned a = pixels[i + 3];
        if (a == 0 || a == 255)
            continue;
        for (int c = 0; c < 3; ++c) {
            pixels[i + c] =
                static_cast<std::uint8_t>(std::min(255u, (pixels[i + c] * 255 + a / 2) / a));
        }
    }
    premultiplied = false;
}

void Image::flipVertically() {
    const std::size_t row = std::size_t(width) * 4;
    std::vector<std::uint8_t> tmp(row);
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = &pixels[y * row];
        std::uint8_t* b = &pixels[(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

}  // namespace engine
