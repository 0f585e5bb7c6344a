#include <gtest/gtest.h>

#include "engine/textures/Image.h"
#include "platform/log/Log.h"
#include "tests/support/GLTest.h"

namespace {

engine::Image quadrants() {
    // 2x2: red, green / blue, half-transparent white
    engine::Image image;
    image.width = 2;
    image.height = 2;
    image.pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    return image;
}

TEST(ImageTest, PngRoundTripKeepsPixelsAndRowOrder) {
    testsupport::TempDir dir;
    const std::string path = dir.file("sub/folder/q.png");
    ASSERT_TRUE(quadrants().savePNG(path));
    auto loaded = engine::Image::loadPNG(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width, 2);
    EXPECT_EQ(loaded->height, 2);
    EXPECT_EQ(loaded->pixels, quadrants().pixels);
}

TEST(ImageTest, PremultipliedImagesAreSavedWithStraightAlpha) {
    auto image = quadrants();
    image.premultiply();
    EXPECT_EQ(image.pixel(1, 1)[0], 128);
    auto bytes = image.encodePNG();
    ASSERT_TRUE(bytes);
    auto back = engine::Image::decodePNG(bytes->data(), bytes->size());
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->pixel(1, 1)[0], 255, 1);
    EXPECT_EQ(back->pixel(1, 1)[3], 128);
}

TEST(ImageTest, BadInputIsRefusedWithALogLine) {
    std::vector<std::string> lines;
    platform::setLogSink([&](const std::string& l) { lines.push_back(l); });

    const std::uint8_t garbage[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_FALSE(engine::Image::decodePNG(garbage, sizeof garbage));
    EXPECT_FALSE(engine::Image::decodePNG(nullptr, 0));

    // A valid header declaring an image far larger than any texture.
    auto bytes = quadrants().encodePNG();
    ASSERT_TRUE(bytes);
    auto huge = *bytes;
    // IHDR width and height follow the 8-byte signature, the chunk length and "IHDR".
    huge[16] = 0x00;
    huge[17] = 0x01;  // width 65538
    EXPECT_FALSE(engine::Image::decodePNG(huge.data(), huge.size()));
    EXPECT_FALSE(engine::Image::loadPNG("/nonexistent/file.png"));

    platform::setLogSink({});
    EXPECT_GE(lines.size(), 4u);
}

}  // namespace
