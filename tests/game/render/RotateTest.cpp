/*
 * Turns a tiny numbered bitmap through each orientation code and compares the whole grid, then
 * checks sizes and rejected codes on a photo-sized image. Numbering the pixels makes every turn
 * and mirroring give a different grid.
 */
#include <gtest/gtest.h>

#include "game/render/Rotate.h"

namespace {

using game::Rotate;

// A 4 x 2 bitmap whose pixels are numbered 1..8 in reading order (in the red channel).
engine::Image numbered() {
    engine::Image image;
    image.width = 4;
    image.height = 2;
    for (std::uint8_t n = 1; n <= 8; ++n) image.pixels.insert(image.pixels.end(), {n, 0, 0, 255});
    return image;
}

// Keeps the red channel only. The nesting follows the image's height and width, so comparing grids
// also compares dimensions.
std::vector<std::vector<int>> grid(const engine::Image& image) {
    std::vector<std::vector<int>> rows(image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) rows[y].push_back(image.pixel(x, y)[0]);
    }
    return rows;
}

TEST(RotateTest, EveryOrientationComesBackUpright) {
    // The source:  1 2 3 4
    //              5 6 7 8
    using Grid = std::vector<std::vector<int>>;
    // Codes 4 to 7 mirror the source left to right, then turn it as 0 to 3 do. For code 3, the
    // first column read upwards becomes the top row: 5, 1.
    const std::pair<int, Grid> cases[] = {
        {0, {{1, 2, 3, 4}, {5, 6, 7, 8}}},
        {1, {{8, 7, 6, 5}, {4, 3, 2, 1}}},      // down: half a turn
        {2, {{4, 8}, {3, 7}, {2, 6}, {1, 5}}},  // left: turned anticlockwise
        {3, {{5, 1}, {6, 2}, {7, 3}, {8, 4}}},  // right: turned clockwise
        {4, {{4, 3, 2, 1}, {8, 7, 6, 5}}},      // up, mirrored
        {5, {{5, 6, 7, 8}, {1, 2, 3, 4}}},      // down, mirrored
        {6, {{1, 5}, {2, 6}, {3, 7}, {4, 8}}},  // left, mirrored: nothing falls off
        {7, {{8, 4}, {7, 3}, {6, 2}, {5, 1}}},  // right, mirrored
    };
    for (const auto& [orientation, expected] : cases) {
        auto tagged = numbered();
        tagged.orientation = orientation;
        const auto upright = Rotate::rotatedImage(tagged);
        EXPECT_EQ(grid(upright), expected) << "orientation " << orientation;
        // Reset to 0, so that an upright image is not turned a second time.
        EXPECT_EQ(upright.orientation, 0);
        EXPECT_EQ(Rotate::rotatedImageWithOrientation(numbered(), orientation).pixels,
                  upright.pixels);
    }
}

TEST(RotateTest, PhotoSizesAndTheInvalidOrientation) {
    engine::Image photo;
    photo.width = 640;
    photo.height = 480;
    photo.pixels.assign(640 * 480 * 4, 9);
    const auto right = Rotate::rotatedImageWithOrientation(photo, 3);
    EXPECT_EQ(right.width, 480);
    EXPECT_EQ(right.height, 640);
    const auto down = Rotate::rotatedImageWithOrientation(photo, 1);
    EXPECT_EQ(down.width, 640);
    EXPECT_EQ(down.height, 480);
    // -1 and 8 lie just outside the valid range 0 to 7.
    for (int bad : {-1, 8, 42}) {
        EXPECT_THROW(Rotate::rotatedImageWithOrientation(photo, bad),
                     game::InternalInconsistencyError);
    }
}

}  // namespace
