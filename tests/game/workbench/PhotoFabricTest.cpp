/*
 * Checks the size arithmetic that turns a photo into fabric, with no images involved. Camera
 * pictures are scaled to fill the screen and then cropped; library pictures are decoded at a
 * limited size and then fitted, and one test ties those two steps together by requiring nearly the
 * same fit with and without the decoding limit. The last two tests cover the scale at which a
 * print covers a box and the centred square shown on a swatch. Most expected values are whole
 * pixels, so they depend on how each step rounds.
 */
#include "game/workbench/PhotoFabric.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace game {
namespace {

// The larger of the two side ratios is used, so the picture covers the screen and the surplus is
// cut off equally at both ends. For 720 x 1280 on 640 x 1136, 640 / 720 wins and gives 640 x 1138,
// which leaves 1 pixel above the screen's part.
TEST(PhotoFabricTest, CameraPictureFillsTheScreenAndGivesTheSquareUnderTheTopBar) {
    struct Case {
        const char* what;
        PixelSize picture, screen;
        // The screen's height in points decides where the square starts: 88 pixels down on the
        // 568-point phone, at the top on the others. Pixels can't tell this alone.
        float screenPoints;
        PixelSize filled;
        // Both rectangles are measured in the filled picture, not on the screen, so the square's y
        // includes the cropped rows: 1 + 88 = 89. An odd surplus rounds down, as on the tablet,
        // where (2731 - 2048) / 2 becomes 341.
        PixelRect screenRect, square;
    } cases[] = {
        {"568-point phone, a still of the screen's size",
         {640, 1136},
         {640, 1136},
         568,
         {640, 1136},
         {0, 0, 640, 1136},
         {0, 88, 640, 640}},
        {"568-point phone, a 720p still: 88 pixels below the screen's top",
         {720, 1280},
         {640, 1136},
         568,
         {640, 1138},
         {0, 1, 640, 1136},
         {0, 89, 640, 640}},
        {"480-point phone, a VGA still: from the top",
         {480, 640},
         {640, 960},
         480,
         {720, 960},
         {40, 0, 640, 960},
         {40, 0, 640, 640}},
        {"480-point phone at scale 1",
         {480, 640},
         {320, 480},
         480,
         {360, 480},
         {20, 0, 320, 480},
         {20, 0, 320, 320}},
        {"tablet, a 1080p still",
         {1080, 1920},
         {1536, 2048},
         1024,
         {1536, 2731},
         {0, 341, 1536, 2048},
         {0, 341, 1536, 1536}},
        {"a landscape still on a 568-point phone",
         {1280, 720},
         {640, 1136},
         568,
         {2020, 1136},
         {690, 0, 640, 1136},
         {690, 88, 640, 640}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto cut = PhotoFabric::cameraCut(c.picture, c.screen, c.screenPoints);
        EXPECT_EQ(cut.filled, c.filled);
        EXPECT_EQ(cut.screenRect, c.screenRect);
        EXPECT_EQ(cut.square, c.square);
    }
}

// A picture wider than the screen is brought to the screen's width even if it stays taller than
// the screen. The height is fitted when the width already fits: 600 x 2000 becomes 341 x 1136.
// Pictures are never enlarged.
TEST(PhotoFabricTest, LibraryPictureComesToTheScreensWidthFirst) {
    struct Case {
        const char* what;
        PixelSize picture, screen;
        // The cap is applied to the fitted size: 1000 x 20000 would become 640 x 12800, so it is
        // scaled to 4096 high and 205 wide. A side that would round to 0 is kept at 1, but an
        // empty picture stays empty.
        int maxTexture;
        PixelSize fitted;
    } cases[] = {
        {"3000x2000 on a 568-point phone", {3000, 2000}, {640, 1136}, 4096, {640, 427}},
        {"smaller than the screen: kept", {300, 200}, {640, 1136}, 4096, {300, 200}},
        {"the screen's own size: kept", {640, 1136}, {640, 1136}, 4096, {640, 1136}},
        {"a wide panorama", {12000, 1000}, {640, 1136}, 4096, {640, 53}},
        {"a portrait photo on a 480-point phone: the width first, taller than the screen",
         {1080, 1920},
         {640, 960},
         4096,
         {640, 1138}},
        {"a square on a tablet", {3000, 3000}, {1536, 2048}, 4096, {1536, 1536}},
        {"a tall panorama keeps the screen's width", {1000, 5000}, {640, 1136}, 4096, {640, 3200}},
        {"a taller one is capped where it would pass the largest texture",
         {1000, 20000},
         {640, 1136},
         4096,
         {205, 4096}},
        {"taller than the screen only", {600, 2000}, {640, 1136}, 4096, {341, 1136}},
        {"a small largest texture wins over a tablet's screen",
         {4000, 3000},
         {1536, 2048},
         1024,
         {1024, 768}},
        {"a sliver never loses its last pixel", {20000, 10}, {640, 960}, 4096, {640, 1}},
        {"no picture", {0, 0}, {640, 960}, 4096, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PhotoFabric::libraryFit(c.picture, c.screen, c.maxTexture), c.fitted);
    }
}

TEST(PhotoFabricTest, DecodesAtTwiceTheScreensLongerSideWithinTheLargestTexture) {
    // Twice 1136 is 2272 and twice 2048 is 4096, both within their limits; in the last line the
    // limit of 1024 wins.
    EXPECT_EQ(PhotoFabric::decodeSide({640, 1136}, 4096), 2272);
    EXPECT_EQ(PhotoFabric::decodeSide({1536, 2048}, 8192), 4096);
    EXPECT_EQ(PhotoFabric::decodeSide({1536, 2048}, 1024), 1024);
}

// A picked file is decoded before its shape is known, its longer side brought down to the
// decode side: for every usual shape the fit of the decoded picture is the fit of the whole
// one, so that a portrait photo still comes to the screen's width.
TEST(PhotoFabricTest, TheDecodedPictureFitsAsTheWholeOneWould) {
    const PixelSize screens[] = {{640, 960}, {640, 1136}, {1536, 2048}, {320, 480}};
    const PixelSize pictures[] = {{4000, 3000}, {3000, 4000}, {1080, 1920}, {3000, 3000},
                                  {1440, 3120}, {12000, 1000}, {1500, 4400}, {600, 500}};
    for (const PixelSize screen : screens) {
        for (const PixelSize picture : pictures) {
            SCOPED_TRACE(std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                         " on " + std::to_string(screen.width) + "x" +
                         std::to_string(screen.height));
            const int side = PhotoFabric::decodeSide(screen, 4096);
            const int longer = std::max(picture.width, picture.height);
            PixelSize decoded = picture;
            // Smaller pictures are decoded as they are, so the test must not enlarge them either.
            if (longer > side) {
                decoded = {int(std::lround(double(picture.width) * side / longer)),
                           int(std::lround(double(picture.height) * side / longer))};
            }
            const PixelSize whole = PhotoFabric::libraryFit(picture, screen, 4096);
            const PixelSize fitted = PhotoFabric::libraryFit(decoded, screen, 4096);
            // Two roundings can differ by a pixel. A 1500 x 4400 picture on a 640 x 960 screen is
            // decoded as 655 x 1920 and fits as 640 x 1876, while the whole one gives 640 x 1877.
            // Because 655 is still wider than the screen, both take the width-first path.
            EXPECT_NEAR(fitted.width, whole.width, 1);
            EXPECT_NEAR(fitted.height, whole.height, 1);
        }
    }
}

// The scale is the largest distance from the print's centre to a side of the box, divided by half
// the print's size in that direction. With the centre at y -60 and the box's top at 10, that is 70
// / 50 = 1.4.
TEST(PhotoFabricTest, APrintGrowsAboutItsCentreUntilItCoversTheBox) {
    struct Case {
        const char* what;
        float width, height, x, y;
        // The box lists left, bottom, right and top in the same space as x and y; it is not an
        // origin and a size.
        PhotoFabric::Box box;
        float scale;
    } cases[] = {
        {"already covering: less than 1", 100, 50, 0, 0, {-40, -20, 40, 20}, 0.8f},
        {"a garment twice the print", 100, 50, 0, 0, {-100, -50, 100, 50}, 2},
        {"too short only", 100, 20, 0, 0, {-40, -30, 40, 30}, 3},
        {"off the box's centre: the far edge counts", 100, 100, 10, 0, {-40, -10, 40, 10}, 1},
        {"below the box", 100, 100, 0, -60, {-10, -10, 10, 10}, 1.4f},
        {"no print", 0, 50, 0, 0, {-1, -1, 1, 1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(PhotoFabric::coverScale(c.width, c.height, c.x, c.y, c.box), c.scale);
    }
}

// The result is in fractions of the texture. A 640 x 480 picture has a 480 square, 480 / 640 =
// 0.75 of its width, which leaves 0.125 on each side.
TEST(PhotoFabricTest, SwatchShowsThePicturesCentredSquare) {
    struct Case {
        float width, height;
        TexRect rect;
    } cases[] = {
        {640, 480, {0.125f, 0, 0.75f, 1}},
        {480, 640, {0, 0.125f, 1, 0.75f}},
        {500, 500, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        const TexRect r = PhotoFabric::centredSquare(c.width, c.height);
        EXPECT_FLOAT_EQ(r.x, c.rect.x);
        EXPECT_FLOAT_EQ(r.y, c.rect.y);
        EXPECT_FLOAT_EQ(r.width, c.rect.width);
        EXPECT_FLOAT_EQ(r.height, c.rect.height);
    }
}

}  // namespace
}  // namespace game
