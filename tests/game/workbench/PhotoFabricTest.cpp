#include "game/workbench/PhotoFabric.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(PhotoFabricTest, CameraPictureFillsTheScreenAndGivesTheSquareUnderTheTopBar) {
    struct Case {
        const char* what;
        PixelSize picture, screen;
        float screenPoints;
        PixelSize filled;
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

TEST(PhotoFabricTest, LibraryPictureFitsTheScreenAndTheLargestTexture) {
    struct Case {
        const char* what;
        PixelSize picture, screen;
        int maxTexture;
        PixelSize fitted;
    } cases[] = {
        {"3000x2000 on a 568-point phone", {3000, 2000}, {640, 1136}, 4096, {640, 427}},
        {"smaller than the screen: kept", {300, 200}, {640, 1136}, 4096, {300, 200}},
        {"the screen's own size: kept", {640, 1136}, {640, 1136}, 4096, {640, 1136}},
        {"a wide panorama", {12000, 1000}, {640, 1136}, 4096, {640, 53}},
        {"a tall panorama is capped by the height too",
         {1000, 5000},
         {640, 1136},
         4096,
         {227, 1136}},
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

TEST(PhotoFabricTest, DecodesAtTheScreensLongerSideWithinTheLargestTexture) {
    EXPECT_EQ(PhotoFabric::decodeSide({640, 1136}, 4096), 1136);
    EXPECT_EQ(PhotoFabric::decodeSide({1536, 2048}, 1024), 1024);
}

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
