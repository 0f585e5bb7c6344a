/*
 * Packs a tiny bitmap as PVR inside CCZ and reads it back through the engine's own readers, so the
 * writers and the readers must agree on every byte order. The container's header is checked by
 * hand first, which tells a wrong header from a wrong payload. A table of file names then shows
 * where a variant's suffix goes.
 */
#include <gtest/gtest.h>

#include "content/Generator.h"
#include "content/Writers.h"
#include "engine/textures/formats/CompressedContainer.h"
#include "engine/textures/formats/PVRReader.h"

namespace content {
namespace {

TEST(WritersTest, PvrCczRoundTripsThroughTheEngineReaders) {
    Bitmap bitmap(3, 2);
    // Premultiplied ARGB words: opaque red, half-transparent green, clear.
    bitmap.pixels = {0xFFFF0000u, 0x80008000u, 0, 0xFF0000FFu, 0xFFFFFFFFu, 0x40404040u};
    const auto file = wrapCCZ(encodePVR(bitmap));
    ASSERT_GE(file.size(), 16u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "CCZ!");
    EXPECT_EQ(file[4] << 8 | file[5], 0);  // zlib
    EXPECT_LE(file[6] << 8 | file[7], 2);  // container version
    // The unpacked length is stored big-endian: a 52-byte PVR header and four bytes for each of
    // the 6 pixels, 76 in all.
    EXPECT_EQ(std::uint32_t(file[12]) << 24 | std::uint32_t(file[13]) << 16 |
                  std::uint32_t(file[14]) << 8 | file[15],
              52u + 6 * 4);

    std::string reason;
    const auto payload = engine::CompressedContainer::unpackCCZ(file.data(), file.size(), reason);
    ASSERT_TRUE(payload) << reason;
    const auto image = engine::PVRReader::decode(payload->data(), payload->size(), reason);
    ASSERT_TRUE(image) << reason;
    EXPECT_TRUE(image->premultiplied);
    ASSERT_EQ(image->width, 3);
    ASSERT_EQ(image->height, 2);
    // The words hold ARGB but the image holds R, G, B, A: 0x80008000 has alpha 0x80 and green
    // 0x80, so it reads 0, 128, 0, 128.
    const std::uint8_t expected[6][4] = {{255, 0, 0, 255}, {0, 128, 0, 128},     {0, 0, 0, 0},
                                         {0, 0, 255, 255}, {255, 255, 255, 255}, {64, 64, 64, 64}};
    for (int i = 0; i < 6; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(image->pixels[i * 4 + c], expected[i][c])
                << "pixel " << i << " channel " << c;
}

TEST(WritersTest, SuffixGoesBeforeTheWholeExtension) {
    struct Case {
        const char* name;
        const char* suffix;
        const char* expected;
    };
    // Cutting at the last dot would give emptyTexture.pvr-hd2.ccz. An empty suffix leaves the name
    // as it is.
    const Case cases[] = {
        {"emptyTexture.pvr.ccz", "-hd2", "emptyTexture-hd2.pvr.ccz"},
        {"loading.plist", "-ipad", "loading-ipad.plist"},
        {"pants_tight_slim_shadows.png", "-hd", "pants_tight_slim_shadows-hd.png"},
        {"x.pvr.gz", "-ipadhd", "x-ipadhd.pvr.gz"},
        {"top_a-shaped.plist", "", "top_a-shaped.plist"},
    };
    for (const Case& c : cases) EXPECT_EQ(withSuffix(c.name, c.suffix), c.expected);
}

}  // namespace
}  // namespace content
