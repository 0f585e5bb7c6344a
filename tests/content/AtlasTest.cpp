/*
 * Packs small generated bitmaps into an atlas and checks the result against the sources. Because
 * each block pixel's colour encodes its position, a shifted or swapped pixel shows up as a wrong
 * value. The checks cover trimming, placement, the repeated border and the size of the atlas.
 */
#include <gtest/gtest.h>

#include "content/Atlas.h"

namespace content {
namespace {

// A bitmap with one opaque rectangle, each pixel coloured by its position.
Bitmap withBlock(int w, int h, int x0, int y0, int bw, int bh) {
    // The block must lie inside the bitmap, as nothing here clips it. The pixel at (5, 7) becomes
    // 0xFF000507; rows must stay below 256 or they would run into the column's bits.
    Bitmap b(w, h);
    for (int y = y0; y < y0 + bh; ++y)
        for (int x = x0; x < x0 + bw; ++x)
            b.pixels[std::size_t(y) * w + x] =
                0xFF000000u | std::uint32_t(x << 8) | std::uint32_t(y);
    return b;
}

TEST(AtlasTest, FramesAreTrimmedPlacedApartAndExtruded) {
    std::vector<NamedBitmap> frames = {
        {"a", withBlock(40, 30, 5, 7, 10, 12)},
        {"b", withBlock(64, 64, 0, 0, 64, 64)},
        {"c", withBlock(20, 90, 3, 0, 14, 90)},
        {"empty", Bitmap(16, 16)},
    };
    const Atlas atlas = packAtlas(frames);
    // Packed frames are looked up by index below, so they must come back in the order given,
    // wherever each one was placed.
    ASSERT_EQ(atlas.frames.size(), frames.size());

    const PackedFrame& a = atlas.frames[0];
    EXPECT_EQ(a.trimX, 5);
    EXPECT_EQ(a.trimY, 7);
    EXPECT_EQ(a.width, 10);
    EXPECT_EQ(a.height, 12);
    EXPECT_EQ(a.sourceWidth, 40);
    EXPECT_EQ(a.sourceHeight, 30);
    EXPECT_EQ(atlas.frames[3].width, 1);  // nothing visible: one pixel stands for it

    for (std::size_t i = 0; i < atlas.frames.size(); ++i) {
        const PackedFrame& f = atlas.frames[i];
        // Inside the atlas with room for the extrusion, and clear of every other frame's cell.
        EXPECT_GE(f.x, kExtrude);
        EXPECT_GE(f.y, kExtrude);
        EXPECT_LE(f.x + f.width + kExtrude, atlas.image.width);
        EXPECT_LE(f.y + f.height + kExtrude, atlas.image.height);
        for (std::size_t j = 0; j < i; ++j) {
            const PackedFrame& g = atlas.frames[j];
            // A cell is the frame grown by `kExtrude` on all four sides. Two cells are apart if
            // one ends before the other begins on either axis, leaving at least twice `kExtrude`
            // between the frames' own pixels.
            const bool apart = f.x + f.width + kExtrude <= g.x - kExtrude ||
                               g.x + g.width + kExtrude <= f.x - kExtrude ||
                               f.y + f.height + kExtrude <= g.y - kExtrude ||
                               g.y + g.height + kExtrude <= f.y - kExtrude;
            EXPECT_TRUE(apart) << f.name << " overlaps " << g.name;
        }
        // Pixels survive, and the border repeats the edge.
        const Bitmap& src = frames[i].bitmap;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                ASSERT_EQ(atlas.image.at(f.x + x, f.y + y), src.at(f.trimX + x, f.trimY + y));
        // The outermost lower left corner of the border must repeat the frame's corner pixel. For
        // "a" that is source pixel (5, 18), as 7 + 12 - 1 = 18.
        EXPECT_EQ(atlas.image.at(f.x - kExtrude, f.y + f.height + kExtrude - 1),
                  src.at(f.trimX, f.trimY + f.height - 1));
    }
}

TEST(AtlasTest, WidthIsAPowerOfTwoAndAtLeastTheWidestFrame) {
    const Atlas atlas = packAtlas({{"wide", withBlock(300, 10, 0, 0, 300, 10)}});
    // 256 is too narrow for 300 pixels, so the width goes to 512, while the height is not rounded
    // up.
    EXPECT_EQ(atlas.image.width, 512);
    EXPECT_EQ(atlas.image.height, 10 + 2 * kExtrude);
}

}  // namespace
}  // namespace content
