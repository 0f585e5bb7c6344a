#include <gtest/gtest.h>

#include "engine/textures/Image.h"

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <cstdio>
#include <cstdlib>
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

// A tiny JPEG made with libjpeg: half red, half blue.
std::vector<std::uint8_t> redAndBlueJpeg() {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 16;
    info.image_height = 8;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(16 * 3);
    for (int x = 0; x < 16; ++x) {
        row[x * 3] = x < 8 ? 255 : 0;
        row[x * 3 + 2] = x < 8 ? 0 : 255;
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

TEST(ImageTest, JpegPhotosDecodeToOpaqueRgba) {
    const auto bytes = redAndBlueJpeg();
    auto image = engine::Image::decode(bytes.data(), bytes.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(image->height, 8);
    EXPECT_GT(image->pixel(2, 4)[0], 230);
    EXPECT_GT(image->pixel(13, 4)[2], 230);
    EXPECT_EQ(image->pixel(13, 4)[3], 255);
    auto truncated = bytes;
    truncated.resize(bytes.size() / 3);
    // A cut-off photo decodes what it has or is refused, and never crashes.
    (void)engine::Image::decode(truncated.data(), truncated.size());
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
