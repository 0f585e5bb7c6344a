#include "engine/textures/formats/PVRTCDecoder.h"

#include <algorithm>
#include <array>
#include <vector>

namespace engine {

namespace {

// Channels r, g, b at 5 bits and alpha at 4 bits, as the hardware interpolates them.
using Colour = std::array<int, 4>;

struct Block {
    std::uint32_t modulation = 0;
    Colour a{}, b{};
    bool modeBit = false;
};

int expand4to5(int v) {
    return (v << 1) | (v >> 3);
}
int expand3to5(int v) {
    return (v << 2) | (v >> 1);
}

// Colour A lives in bits 1-15 of the colour word (bit 0 is the mode bit), so it has one bit
// of blue less than colour B in bits 16-31. Bit 15 (31 for B) marks an opaque colour; a
// translucent one trades colour bits for three bits of alpha.
Colour colourA(std::uint32_t word) {
    if (word & 0x8000u) {
        return {int(word >> 10) & 31, int(word >> 5) & 31, expand4to5(int(word >> 1) & 15), 15};
    }
    return {expand4to5(int(word >> 8) & 15), expand4to5(int(word >> 4) & 15),
            expand3to5(int(word >> 1) & 7), (int(word >> 12) & 7) << 1};
}

Colour colourB(std::uint32_t word) {
    if (word & 0x80000000u) {
        return {int(word >> 26) & 31, int(word >> 21) & 31, int(word >> 16) & 31, 15};
    }
    return {expand4to5(int(word >> 24) & 15), expand4to5(int(word >> 20) & 15),
            expand4to5(int(word >> 16) & 15), (int(word >> 28) & 7) << 1};
}

// Position of block (x, y) in the Morton order: y takes the even bits and x the odd bits up to
// the shorter side; the longer side's remaining bits sit above them.
std::uint32_t mortonIndex(std::uint32_t x, std::uint32_t y, std::uint32_t blocksX,
                          std::uint32_t blocksY) {
    const std::uint32_t shorter = std::min(blocksX, blocksY);
    std::uint32_t index = 0;
    int shift = 0;
    for (std::uint32_t bit = 1; bit < shorter; bit <<= 1, ++shift) {
        if (y & bit) index |= 1u << (2 * shift);
        if (x & bit) index |= 1u << (2 * shift + 1);
    }
    const std::uint32_t rest = (blocksX > blocksY ? x : y) >> shift;
    return index | rest << (2 * shift);
}

std::uint32_t readLE32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Modulation weights of colour B, in eighths.
constexpr std::int8_t kWeights[4] = {0, 3, 5, 8};
// A 4 bpp block with its mode bit set uses "punch-through": value 2 is the average, fully
// transparent.
constexpr std::int8_t kPunchThroughWeights[4] = {0, 4, 4, 8};
constexpr std::int8_t kPunchThrough = -1;

}  // namespace

std::uint64_t PVRTCDecoder::levelSize(std::uint32_t width, std::uint32_t height,
                                      bool twoBitsPerPixel) {
    const std::uint64_t blocksX = std::max<std::uint64_t>(width / (twoBitsPerPixel ? 8 : 4), 2);
    const std::uint64_t blocksY = std::max<std::uint64_t>(height / 4, 2);
    return blocksX * blocksY * 8;
}

void PVRTCDecoder::decode(const std::uint8_t* data, int width, int height, bool twoBitsPerPixel,
                          bool opaque, std::uint8_t* rgba) {
    const int blockW = twoBitsPerPixel ? 8 : 4;
    const int blockH = 4;
    const int blocksX = std::max(width / blockW, 2);
    const int blocksY = std::max(height / blockH, 2);
    // Small textures are padded to two blocks a side; decode the padded area, keep the corner.
    const int fullW = blocksX * blockW;
    const int fullH = blocksY * blockH;

    std::vector<Block> blocks(std::size_t(blocksX) * blocksY);
    for (int by = 0; by < blocksY; ++by) {
        for (int bx = 0; bx < blocksX; ++bx) {
            const std::uint8_t* p = data + std::size_t(mortonIndex(bx, by, blocksX, blocksY)) * 8;
            Block& block = blocks[std::size_t(by) * blocksX + bx];
            block.modulation = readLE32(p);
            const std::uint32_t colours = readLE32(p + 4);
            block.modeBit = colours & 1u;
            block.a = colourA(colours);
            block.b = colourB(colours);
        }
    }
    auto blockAt = [&](int bx, int by) -> const Block& {
        bx = (bx % blocksX + blocksX) % blocksX;
        by = (by % blocksY + blocksY) % blocksY;
        return blocks[std::size_t(by) * blocksX + bx];
    };

    // Weight of colour B for every pixel, in eighths (kPunchThrough for a transparent one).
    std::vector<std::int8_t> weights(std::size_t(fullW) * fullH);
    auto weightAt = [&](int x, int y) -> std::int8_t& {
        x = (x % fullW + fullW) % fullW;
        y = (y % fullH + fullH) % fullH;
        return weights[std::size_t(y) * fullW + x];
    };
    // 2 bpp blocks in interpolating mode store values on a checkerboard only; the others are
    // filled in afterwards from their neighbours, which may lie in the next block.
    enum Fill : std::uint8_t { kStored, kBoth, kHorizontal, kVertical };
    std::vector<std::uint8_t> fill(weights.size(), kStored);

    for (int by = 0; by < blocksY; ++by) {
        for (int bx = 0; bx < blocksX; ++bx) {
            const Block& block = blockAt(bx, by);
            std::uint32_t bits = block.modulation;
            for (int y = 0; y < blockH; ++y) {
                for (int x = 0; x < blockW; ++x) {
                    const int px = bx * blockW + x, py = by * blockH + y;
                    const std::size_t at = std::size_t(py) * fullW + px;
                    if (!twoBitsPerPixel) {
                        const unsigned v = (bits >> (2 * (y * 4 + x))) & 3u;
                        weights[at] = !block.modeBit ? kWeights[v]
                                      : v == 2       ? kPunchThrough
                                                     : kPunchThroughWeights[v];
                    } else if (!block.modeBit) {
                        weights[at] = (bits >> (y * 8 + x)) & 1u ? 8 : 0;
                    } else {
                        // Bit 0 (the low bit of the first value) chooses the fill; with it
                        // set, the low bit of the value at (4, 2) tells horizontal from
                        // vertical. Both stand in for the value's missing low bit by
                        // repeating its high bit.
                        Fill how = kBoth;
                        if (y == 0 && x == 0) {
                            if (bits & 1u) {
                                how = bits & (1u << 20) ? kVertical : kHorizontal;
                                bits = bits & (1u << 21) ? bits | (1u << 20) : bits & ~(1u << 20);
                            }
                            bits = bits & 2u ? bits | 1u : bits & ~1u;
                            for (int yy = 0; yy < blockH; ++yy)
                                for (int xx = 0; xx < blockW; ++xx)
                                    if ((xx ^ yy) & 1)
                                        fill[std::size_t(py + yy) * fullW + px + xx] = how;
                        }
                        if (((x ^ y) & 1) == 0) {
                            weights[at] = kWeights[(bits >> (2 * (y * 4 + x / 2))) & 3u];
                        }
                    }
                }
            }
        }
    }
    if (twoBitsPerPixel) {
        for (int y = 0; y < fullH; ++y) {
            for (int x = 0; x < fullW; ++x) {
                const std::size_t at = std::size_t(y) * fullW + x;
                switch (fill[at]) {
                    case kStored:
                        break;
                    case kBoth:
                        weights[at] = (weightAt(x - 1, y) + weightAt(x + 1, y) +
                                       weightAt(x, y - 1) + weightAt(x, y + 1) + 2) /
                                      4;
                        break;
                    case kHorizontal:
                        weights[at] = (weightAt(x - 1, y) + weightAt(x + 1, y) + 1) / 2;
                        break;
                    case kVertical:
                        weights[at] = (weightAt(x, y - 1) + weightAt(x, y + 1) + 1) / 2;
                        break;
                }
            }
        }
    }

    // Base colours are interpolated between block centres, in fixed point with
    // log2(blockW * blockH) fraction bits, then widened to 8 bits by repeating their high bits.
    const int shift = twoBitsPerPixel ? 5 : 4;
    for (int y = 0; y < height; ++y) {
        const int sy = y - blockH / 2;
        const int by = floorDiv(sy, blockH);
        const int fy = sy - by * blockH;
        for (int x = 0; x < width; ++x) {
            const int sx = x - blockW / 2;
            const int bx = floorDiv(sx, blockW);
            const int fx = sx - bx * blockW;
            const Block& p = blockAt(bx, by);
            const Block& q = blockAt(bx + 1, by);
            const Block& r = blockAt(bx, by + 1);
            const Block& s = blockAt(bx + 1, by + 1);
            const int wp = (blockW - fx) * (blockH - fy), wq = fx * (blockH - fy);
            const int wr = (blockW - fx) * fy, ws = fx * fy;
            const int weight = weights[std::size_t(y) * fullW + x];
            std::uint8_t* out = rgba + (std::size_t(y) * width + x) * 4;
            for (int c = 0; c < 4; ++c) {
                const int ia = wp * p.a[c] + wq * q.a[c] + wr * r.a[c] + ws * s.a[c];
                const int ib = wp * p.b[c] + wq * q.b[c] + wr * r.b[c] + ws * s.b[c];
                const int a8 = c < 3 ? (ia >> (shift - 3)) + (ia >> (shift + 2))
                                     : (ia >> (shift - 4)) + (ia >> shift);
                const int b8 = c < 3 ? (ib >> (shift - 3)) + (ib >> (shift + 2))
                                     : (ib >> (shift - 4)) + (ib >> shift);
                if (weight == kPunchThrough) {
                    out[c] = c < 3 ? static_cast<std::uint8_t>((a8 + b8) / 2) : 0;
                } else {
                    out[c] = static_cast<std::uint8_t>((a8 * (8 - weight) + b8 * weight) / 8);
                }
            }
            if (opaque) out[3] = 255;
        }
    }
}

}  // namespace engine
