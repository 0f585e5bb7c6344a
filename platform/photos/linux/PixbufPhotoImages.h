#pragma once

#include <cstdint>

#include "platform/photos/PhotoImages.h"

namespace platform {

// The user's pictures through gdk-pixbuf: JPEG, PNG, BMP, TIFF, and WebP, HEIF and AVIF where
// their loaders are installed; vector and animated kinds are not accepted. A JPEG is decoded at
// the smallest of libjpeg's reduced sizes that is still at least as large as asked, then
// scaled bilinearly; every other kind is decoded whole, so its size is capped. Safe on any
// thread.
class PixbufPhotoImages : public PhotoImages {
public:
    // Largest file read.
    static constexpr std::uint64_t kMaxFileBytes = 96ull << 20;
    // Largest amount of picture memory a decode may hold before scaling: a kind decoded whole
    // needs 4 bytes a pixel, a progressive JPEG keeps up to 6 bytes a pixel of coefficients.
    static constexpr std::uint64_t kMaxDecodeBytes = 256ull << 20;
    // A sequential JPEG is decoded at an eighth of its sides at the least, so its own cap is
    // the number of pixels whose eighth fits comfortably.
    static constexpr std::uint64_t kMaxJpegPixels = 16384ull * 16384;

    std::optional<Picture> decodeFile(const std::string& path, int maxSide) override;
    Picture scaled(const Picture& picture, int width, int height) override;
    std::vector<std::string> mimeTypes() const override;
};

}  // namespace platform
