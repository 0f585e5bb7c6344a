/*
 * Checks Picture::converted() on single pixels and on a small opaque picture. Each table row gives
 * a colour and two formats; bytesOf() lays out both the input and the expected result, so the
 * comparison is made on raw bytes.
 */
#include "platform/views/Picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {
namespace {

using Format = Picture::Format;

struct Rgba {
    unsigned r, g, b, a;
};

// One pixel in each format, as its bytes lie in memory.
std::vector<std::uint8_t> bytesOf(Format format, Rgba c) {
    switch (format) {
        case Format::BGRx:
            return {std::uint8_t(c.b), std::uint8_t(c.g), std::uint8_t(c.r), 255};
        case Format::RGBA:
            return {std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b), std::uint8_t(c.a)};
        case Format::PremultipliedARGB: {
            // The format is a 32-bit word in the machine's own byte order, hence the memcpy: on a
            // little-endian machine the bytes lie as blue, green, red, alpha.
            const std::uint32_t word = (c.a << 24) | (c.r << 16) | (c.g << 8) | c.b;
            std::vector<std::uint8_t> bytes(4);
            std::memcpy(bytes.data(), &word, 4);
            return bytes;
        }
    }
    // Reached only for a value outside the three formats.
    return {};
}

Picture onePixel(Format format, Rgba c) {
    return {1, 1, format, bytesOf(format, c)};
}

TEST(PictureTest, ConvertsEachPixelBetweenTheFormats) {
    struct Case {
        const char* what;
        Format from;
        Rgba in;
        Format to;
        Rgba out;  // for the premultiplied format, its colours as stored
    };
    // Premultiplying 100 at alpha 128 gives 100 * 128 / 255 = 50.2, cut to 50, and 1 gives 0.5,
    // cut to 0. Going back, 50 * 255 / 128 = 99.6 rounds to 100, but the 0 stays 0: that colour is
    // lost.
    const Case cases[] = {
        {"a camera frame made straight",
         Format::BGRx,
         {10, 20, 30, 0},
         Format::RGBA,
         {10, 20, 30, 255}},
        {"straight to the camera's layout",
         Format::RGBA,
         {10, 20, 30, 40},
         Format::BGRx,
         {10, 20, 30, 255}},
        {"premultiplying truncates",
         Format::RGBA,
         {255, 100, 1, 128},
         Format::PremultipliedARGB,
         {128, 50, 0, 128}},
        {"unpremultiplying rounds",
         Format::PremultipliedARGB,
         {128, 50, 0, 128},
         Format::RGBA,
         {255, 100, 0, 128}},
        {"a clear pixel has no colour",
         Format::PremultipliedARGB,
         {0, 0, 0, 0},
         Format::RGBA,
         {0, 0, 0, 0}},
        {"an opaque pixel keeps its colour",
         Format::RGBA,
         {1, 2, 254, 255},
         Format::PremultipliedARGB,
         {1, 2, 254, 255}},
        {"cairo's RGB24 read as opaque",
         Format::BGRx,
         {7, 8, 9, 0},
         Format::PremultipliedARGB,
         {7, 8, 9, 255}},
        {"the same format is a copy", Format::RGBA, {1, 2, 3, 4}, Format::RGBA, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        const Picture in = onePixel(c.from, c.in);
        const Picture out = in.converted(c.to);
        EXPECT_EQ(out.format, c.to) << c.what;
        EXPECT_EQ(out.bytes, bytesOf(c.to, c.out)) << c.what;
        EXPECT_EQ(in.bytes, bytesOf(c.from, c.in)) << c.what << ": the original is left alone";
    }
}

// Alpha has to be 255 throughout: BGRx carries no alpha, and premultiplying by a smaller one would
// lose colour.
TEST(PictureTest, AnOpaquePictureSurvivesEveryRoundTrip) {
    Picture picture{3, 2, Format::RGBA, {}};
    for (unsigned i = 0; i < 6; ++i) {
        // The six pixels give 0, 50 and so on up to 250, which still fits a byte.
        const auto v = std::uint8_t(i * 50);
        picture.bytes.insert(picture.bytes.end(), {v, std::uint8_t(255 - v), std::uint8_t(i), 255});
    }
    for (Format through : {Format::BGRx, Format::PremultipliedARGB}) {
        Picture back = picture.converted(through).converted(Format::RGBA);
        EXPECT_EQ(back.width, 3);
        EXPECT_EQ(back.height, 2);
        EXPECT_EQ(back.bytes, picture.bytes);
    }
}

}  // namespace
}  // namespace platform
