#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// Software decoding of PVRTC 1 (2 and 4 bits per pixel) to RGBA8, since the GL drivers we run
// on have no PVRTC. Blocks are 64 bits (a modulation word, then a word with the two base
// colours), 4x4 pixels at 4 bpp and 8x4 at 2 bpp, stored in Morton order; each pixel blends
// the base colours of the four nearest block centres, weighted by its modulation value.
class PVRTCDecoder {
public:
    // Bytes one level of `width` x `height` pixels takes: at least 2x2 blocks.
    static std::uint64_t levelSize(std::uint32_t width, std::uint32_t height, bool twoBitsPerPixel);

    // Decodes a level whose sides are powers of two from `data` (levelSize bytes) into
    // `rgba` (width * height * 4 bytes, rows from the top). `opaque` forces alpha to 255 for
    // the formats that carry none.
    static void decode(const std::uint8_t* data, int width, int height, bool twoBitsPerPixel,
                       bool opaque, std::uint8_t* rgba);
};

}  // namespace engine
