#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/views/Picture.h"

namespace platform {

// Pictures the user brings in from outside the game (files picked from the photo library):
// they may be of any size, carry an orientation tag instead of upright pixels, or be damaged.
class PhotoImages {
public:
    // The most scans a JPEG may have: real photos have a dozen, and thousands take the decoder
    // many seconds. The engine's own JPEG decoder keeps the same cap.
    static constexpr int kMaxJpegScans = 100;

    virtual ~PhotoImages() = default;

    // The picture in the file (RGBA), turned upright by its embedded orientation and scaled down
    // with high quality until its longer side is at most `maxSide` (never up). A huge picture is
    // decoded at a reduced size where the format allows it, and no file makes the decode hold
    // more than a fixed amount of memory. Nothing, with one log line naming the file and the
    // reason, when the file cannot be read, is not a picture of an accepted kind, is damaged,
    // is too large to decode, or is a JPEG of more than kMaxJpegScans scans. Never waits on a
    // named pipe or a device. Safe on any thread.
    virtual std::optional<Picture> decodeFile(const std::string& path, int maxSide) = 0;

    // The picture resized to width x height (each at least 1) with high interpolation quality,
    // in RGBA.
    virtual Picture scaled(const Picture& picture, int width, int height) = 0;

    // The MIME types of the kinds of picture decodeFile accepts, for a picker's filter.
    virtual std::vector<std::string> mimeTypes() const = 0;
};

}  // namespace platform
