#include <gtest/gtest.h>

#include <array>

#include "engine/textures/formats/PVRReader.h"
#include "engine/textures/formats/PVRTCDecoder.h"
#include "tests/engine/textures/FormatFixtures.h"

namespace {

using engine::PVRReader;
using fixtures::Bytes;
using fixtures::channels;

std::optional<engine::Image> decode(const Bytes& file, std::string* reasonOut = nullptr) {
    std::string reason;
    auto image = PVRReader::decode(file.data(), file.size(), reason);
    if (reasonOut) *reasonOut = reason;
    if (!image) {
        EXPECT_FALSE(reason.empty());
    }
    return image;
}

// Two pixels in each raw layout and the RGBA8 they stand for.
struct RawCase {
    const char* name;
    std::uint32_t v2Type;
    std::uint64_t v3Format;
    Bytes data;
    Bytes rgba;
};

const RawCase kRawCases[] = {
    {"RGBA8888",
     0x12,
     channels("rgba", 8, 8, 8, 8),
     {10, 20, 30, 40, 50, 60, 70, 80},
     {10, 20, 30, 40, 50, 60, 70, 80}},
    {"BGRA8888",
     0x1A,
     channels("bgra", 8, 8, 8, 8),
     {30, 20, 10, 40, 70, 60, 50, 80},
     {10, 20, 30, 40, 50, 60, 70, 80}},
    // Little-endian words, first channel in the top bits.
    {"RGBA4444",
     0x10,
     channels("rgba", 4, 4, 4, 4),
     {0x0F, 0xF0, 0x34, 0x12},
     {255, 0, 0, 255, 17, 34, 51, 68}},
    {"RGBA5551",
     0x11,
     channels("rgba", 5, 5, 5, 1),
     {0x01, 0xF8, 0x02, 0x04},
     {255, 0, 0, 255, 0, 132, 8, 0}},
    {"RGB565",
     0x13,
     channels("rgb", 5, 6, 5),
     {0x00, 0xF8, 0x10, 0x04},
     {255, 0, 0, 255, 0, 130, 132, 255}},
    {"RGB888", 0x15, channels("rgb", 8, 8, 8), {1, 2, 3, 4, 5, 6}, {1, 2, 3, 255, 4, 5, 6, 255}},
    {"L8", 0x16, channels("l", 8), {7, 200}, {7, 7, 7, 255, 200, 200, 200, 255}},
    {"LA88", 0x17, channels("la", 8, 8), {9, 100, 250, 0}, {9, 9, 9, 100, 250, 250, 250, 0}},
    {"A8", 0x1B, channels("a", 8), {128, 0}, {0, 0, 0, 128, 0, 0, 0, 0}},
};

TEST(PVRReaderTest, EveryRawLayoutOfBothVersionsBecomesRGBA8) {
    for (const RawCase& c : kRawCases) {
        SCOPED_TRACE(c.name);
        auto v2 = decode(fixtures::pvrV2(c.v2Type, 2, 1, c.data));
        ASSERT_TRUE(v2);
        EXPECT_EQ(v2->width, 2);
        EXPECT_EQ(v2->height, 1);
        EXPECT_EQ(v2->pixels, c.rgba);

        auto v3 = decode(fixtures::pvrV3(c.v3Format, 2, 1, c.data));
        ASSERT_TRUE(v3);
        EXPECT_EQ(v3->pixels, c.rgba);
    }
}

TEST(PVRReaderTest, RowsStayInFileOrderTopFirst) {
    // 1x2 of RGB888: the first row in the file is the top row of the image.
    auto image = decode(fixtures::pvrV3(channels("rgb", 8, 8, 8), 1, 2, {255, 0, 0, 0, 0, 255}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(0, 0)[0], 255);
    EXPECT_EQ(image->pixel(0, 1)[2], 255);
}

TEST(PVRReaderTest, PremultipliedAlphaComesFromTheV3FlagAndTheProgramSettingForV2) {
    const Bytes pixel{10, 20, 30, 40};
    auto flagged = decode(fixtures::pvrV3(channels("rgba", 8, 8, 8, 8), 1, 1, pixel, 2));
    auto straight = decode(fixtures::pvrV3(channels("rgba", 8, 8, 8, 8), 1, 1, pixel, 0));
    ASSERT_TRUE(flagged && straight);
    EXPECT_TRUE(flagged->premultiplied);
    EXPECT_FALSE(straight->premultiplied);

    ASSERT_TRUE(PVRReader::version2Premultiplied());
    EXPECT_TRUE(decode(fixtures::pvrV2(0x12, 1, 1, pixel))->premultiplied);
    PVRReader::setVersion2Premultiplied(false);
    EXPECT_FALSE(decode(fixtures::pvrV2(0x12, 1, 1, pixel))->premultiplied);
    PVRReader::setVersion2Premultiplied(true);
}

TEST(PVRReaderTest, MetadataIsSkipped) {
    auto image = decode(
        fixtures::pvrV3(channels("l", 8), 1, 1, {99}, 0, 1, Bytes{'P', 'V', 'R', 3, 1, 2, 3}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(0, 0)[0], 99);
}

Bytes filled(std::size_t size, std::uint8_t value = 0x55) {
    return Bytes(size, value);
}

// A 1x4 RGBA8888 chain is 16 + 8 + 4 bytes: levels one pixel wide are not padded to 2x2.
TEST(PVRReaderTest, MipmapChainsOfRawFormatsCountTheirRealPixels) {
    EXPECT_TRUE(decode(fixtures::pvrV3(channels("rgba", 8, 8, 8, 8), 1, 4, filled(28), 0, 3)));
    EXPECT_TRUE(decode(fixtures::pvrV2(0x12, 1, 4, filled(28))));
    EXPECT_TRUE(decode(fixtures::pvrV2(0x1B, 4, 1, filled(7))));
}

TEST(PVRReaderTest, PVRTCLevelsArePaddedToTwoBlocksASide) {
    // 8x8 at 4 bpp: 8x8, 4x4, 2x2 and 1x1 each take 2x2 blocks of 8 bytes.
    EXPECT_EQ(engine::PVRTCDecoder::levelSize(8, 8, false), 32u);
    EXPECT_EQ(engine::PVRTCDecoder::levelSize(1, 1, false), 32u);
    EXPECT_EQ(engine::PVRTCDecoder::levelSize(64, 8, true), 8u * 2 * 8);
    EXPECT_TRUE(decode(fixtures::pvrV3(3, 8, 8, filled(128), 0, 4)));
    EXPECT_FALSE(decode(fixtures::pvrV3(3, 8, 8, filled(96), 0, 4)));
    EXPECT_TRUE(decode(fixtures::pvrV2(0x19, 8, 8, filled(128))));
}

struct RefusalCase {
    const char* name;
    Bytes file;
    const char* reasonContains;
};

TEST(PVRReaderTest, MalformedHeadersAreRefusedWithAReason) {
    Bytes truncatedV2 = fixtures::pvrV2(0x12, 1, 1, {1, 2, 3, 4});
    truncatedV2.resize(50);
    Bytes truncatedV3 = fixtures::pvrV3(channels("l", 8), 1, 1, {1});
    truncatedV3.resize(30);
    const RefusalCase cases[] = {
        {"not a PVR", Bytes(64, 7), "not a PVR"},
        {"empty", {}, "not a PVR"},
        {"v2 header cut short", truncatedV2, "shorter than the PVR header"},
        {"v3 header cut short", truncatedV3, "shorter than the PVR header"},
        {"v2 unknown type", fixtures::pvrV2(0x14, 1, 1, filled(4)), "unknown version 2"},
        {"v3 unknown format", fixtures::pvrV3(channels("rgba", 16, 16, 16, 16), 1, 1, filled(8)),
         "unknown version 3"},
        {"v3 PVRTC II", fixtures::pvrV3(4, 8, 8, filled(32)), "unknown version 3"},
        {"v2 zero width", fixtures::pvrV2(0x12, 0, 4, filled(16)), "empty texture"},
        {"v3 zero height", fixtures::pvrV3(channels("l", 8), 4, 0, filled(4)), "empty texture"},
        {"v2 huge sides", fixtures::pvrV2(0x1B, 8193, 1, filled(8193)), "larger than 8192"},
        {"v3 huge sides", fixtures::pvrV3(channels("l", 8), 1, 0x40000000, filled(16)),
         "larger than 8192"},
        {"v2 data length past the file", fixtures::pvrV2(0x12, 1, 1, filled(4), 0x7FFFFFF0),
         "bytes of pixel data but 4 follow"},
        {"v2 without data", fixtures::pvrV2(0x12, 1, 1, {}), "no pixel data"},
        {"v2 level past the data", fixtures::pvrV2(0x12, 2, 2, filled(8)), "runs past"},
        {"v2 mip level past the data", fixtures::pvrV2(0x12, 1, 4, filled(20)), "level 1"},
        {"v3 metadata past the file",
         fixtures::pvrV3(channels("l", 8), 1, 1, filled(1), 0, 1, {}, 0xFFFFFFF0u),
         "bytes of metadata"},
        {"v3 level past the data", fixtures::pvrV3(channels("rgba", 8, 8, 8, 8), 4, 4, filled(60)),
         "runs past"},
        {"v3 mip count past the data",
         fixtures::pvrV3(channels("rgba", 8, 8, 8, 8), 1, 4, filled(24), 0, 3), "level 2"},
        {"v3 no levels", fixtures::pvrV3(channels("l", 8), 1, 1, filled(1), 0, 0), "mipmap count"},
        {"v3 absurd mip count", fixtures::pvrV3(channels("l", 8), 1, 1, filled(1), 0, 0xFFFFFFFF),
         "mipmap count"},
        {"v2 endless 1x1 levels", fixtures::pvrV2(0x1B, 1, 1, filled(17)), "mipmap levels"},
        {"PVRTC with sides not powers of two", fixtures::pvrV3(3, 12, 8, filled(64)),
         "powers of two"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        EXPECT_FALSE(decode(c.file, &reason));
        EXPECT_NE(reason.find(c.reasonContains), std::string::npos) << reason;
    }
}

// --- PVRTC ---

// One 64-bit block: modulation word, then colour word (both little-endian).
Bytes block(std::uint32_t modulation, std::uint32_t colours) {
    Bytes out;
    for (std::uint32_t word : {modulation, colours})
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
    return out;
}

Bytes repeat(const Bytes& one, int times) {
    Bytes out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), one.begin(), one.end());
    return out;
}

// Colour A opaque red (r = 31 in bits 10-14, opaque flag bit 15), colour B opaque blue
// (b = 31 in bits 16-20, opaque flag bit 31). Bit 0 is the block's mode bit.
constexpr std::uint32_t kRedBlue = 0x801FFC00;

using RGBA = std::array<int, 4>;

RGBA at(const engine::Image& image, int x, int y) {
    const auto* p = image.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// Where a uniform texture blends red into blue by w eighths: (255 * (8 - w) / 8, 0, 255 * w / 8).
RGBA redToBlue(int w) {
    return {255 * (8 - w) / 8, 0, 255 * w / 8, 255};
}

TEST(PVRTCTest, FourBitModulationBlendsTheTwoBaseColoursByEighths) {
    // Every row of the 4x4 block holds modulation values 0, 1, 2, 3 (two bits each).
    const Bytes uniform = repeat(block(0xE4E4E4E4, kRedBlue), 4);
    auto image = decode(fixtures::pvrV3(3, 8, 8, uniform));
    ASSERT_TRUE(image);
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(at(*image, 0, y), redToBlue(0));
        EXPECT_EQ(at(*image, 1, y), (RGBA{159, 0, 95, 255}));  // 3/8 of the way
        EXPECT_EQ(at(*image, 2, y), (RGBA{95, 0, 159, 255}));  // 5/8
        EXPECT_EQ(at(*image, 7, y), redToBlue(8));
    }
}

TEST(PVRTCTest, PunchThroughModeMakesValueTwoTransparent) {
    auto image = decode(fixtures::pvrV3(3, 8, 8, repeat(block(0xE4E4E4E4, kRedBlue | 1), 4)));
    ASSERT_TRUE(image);
    EXPECT_EQ(at(*image, 0, 0), redToBlue(0));
    EXPECT_EQ(at(*image, 1, 0), redToBlue(4));
    EXPECT_EQ(at(*image, 2, 0), (RGBA{127, 0, 127, 0}));
    EXPECT_EQ(at(*image, 3, 0), redToBlue(8));
}

TEST(PVRTCTest, TranslucentColoursCarryThreeBitsOfAlphaAndOpaqueFormatsDropIt) {
    // Colour A translucent: alpha 7 (bits 12-14) -> 14 of 15, red 15 (bits 8-11) -> full.
    const Bytes data = repeat(block(0, 0x801F0000 | 0x7F00), 4);
    auto withAlpha = decode(fixtures::pvrV3(3, 8, 8, data));
    auto opaque = decode(fixtures::pvrV3(2, 8, 8, data));
    ASSERT_TRUE(withAlpha && opaque);
    EXPECT_EQ(at(*withAlpha, 3, 3), (RGBA{255, 0, 0, 238}));
    EXPECT_EQ(at(*opaque, 3, 3), (RGBA{255, 0, 0, 255}));
}

TEST(PVRTCTest, BlocksAreReadInMortonOrderAndColoursBlendBetweenBlockCentres) {
    // 2x2 blocks, each one colour (A = B, modulation 0): in Morton order y takes the low bit,
    // so the file holds (0,0) red, (0,1) blue, (1,0) green, (1,1) white.
    const std::uint32_t red = 0x8000 | 31 << 10, green = 0x8000 | 31 << 5, blue = 0x8000 | 15 << 1;
    const std::uint32_t white = 0xFFFE;
    auto same = [](std::uint32_t a) {
        // Colour B holds the same colour with five bits of blue.
        const std::uint32_t r = a >> 10 & 31, g = a >> 5 & 31, b = (a >> 1 & 15) ? 31 : 0;
        return a | (0x8000u | r << 10 | g << 5 | b) << 16;
    };
    Bytes file;
    for (std::uint32_t colour : {red, blue, green, white}) {
        const Bytes b = block(0, same(colour));
        file.insert(file.end(), b.begin(), b.end());
    }
    auto image = decode(fixtures::pvrV3(3, 8, 8, file));
    ASSERT_TRUE(image);
    // Block centres show their own colour.
    EXPECT_EQ(at(*image, 2, 2), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(at(*image, 6, 2), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(at(*image, 2, 6), (RGBA{0, 0, 255, 255}));
    EXPECT_EQ(at(*image, 6, 6), (RGBA{255, 255, 255, 255}));
    // Halfway between red and green: 31 * 8 / 16 in 5-bit units, widened to 8 bits.
    EXPECT_EQ(at(*image, 4, 2), (RGBA{127, 127, 0, 255}));
    // The corner pixel sits between all four centres (the texture wraps).
    EXPECT_EQ(at(*image, 0, 0), (RGBA{127, 127, 127, 255}));
}

TEST(PVRTCTest, TwoBitDirectModulationUsesOneBitPerPixel) {
    // 8x4 blocks; in every row the left half is colour A, the right half colour B.
    auto image = decode(fixtures::pvrV3(1, 16, 8, repeat(block(0xF0F0F0F0, kRedBlue), 4)));
    ASSERT_TRUE(image);
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(at(*image, x, 5), redToBlue(x % 8 < 4 ? 0 : 8)) << x;
    }
}

TEST(PVRTCTest, TwoBitInterpolatedModulationFillsTheCheckerboardFromItsNeighbours) {
    // Stored values sit where x + y is even: row 0 holds 0, 1, 2, 3 at x = 0, 2, 4, 6 (two
    // bits each from bit 0), row 1 holds 3 at x = 1 (bits 8-9). Bit 0 picks "horizontal or
    // vertical" over "both", bit 20 picks vertical over horizontal; pixel (0,0) then takes
    // its missing low bit from its high bit (0 here).
    struct Case {
        const char* name;
        std::uint32_t modulation;
        int weightAt10;  // of pixel (1,0): neighbours (0,0)=0, (2,0)=3, (1,1)=8, (1,-1)=0
    };
    const Case cases[] = {
        {"both", 0x3E4, (0 + 3 + 8 + 0 + 2) / 4},
        {"horizontal", 0x3E5, (0 + 3 + 1) / 2},
        {"vertical", 0x3E5 | 1u << 20, (8 + 0 + 1) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image =
            decode(fixtures::pvrV3(1, 16, 8, repeat(block(c.modulation, kRedBlue | 1), 4)));
        ASSERT_TRUE(image);
        EXPECT_EQ(at(*image, 0, 0), redToBlue(0));
        EXPECT_EQ(at(*image, 2, 0), redToBlue(3));
        EXPECT_EQ(at(*image, 4, 0), redToBlue(5));
        EXPECT_EQ(at(*image, 6, 0), redToBlue(8));
        EXPECT_EQ(at(*image, 1, 0), redToBlue(c.weightAt10));
    }
}

TEST(PVRTCTest, TexturesSmallerThanTwoBlocksDecodeTheirCorner) {
    auto image = decode(fixtures::pvrV2(0x19, 4, 4, repeat(block(0xE4E4E4E4, kRedBlue), 4)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->height, 4);
    EXPECT_EQ(at(*image, 3, 3), redToBlue(8));
    auto twoBit = decode(fixtures::pvrV2(0x18, 8, 4, repeat(block(0xF0F0F0F0, kRedBlue), 4)));
    ASSERT_TRUE(twoBit);
    EXPECT_EQ(at(*twoBit, 5, 1), redToBlue(8));
}

}  // namespace
