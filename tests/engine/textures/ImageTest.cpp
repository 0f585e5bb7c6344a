/*
 * Checks PNG and JPEG decoding, PNG saving and the refusal of images that are damaged, oversized
 * or needlessly costly. Test images are made in memory with the engine's own PNG encoder and with
 * libjpeg, then cut short or given false sizes in their headers. Decoding must either return an
 * image in silence or return nothing and log a single line with the reason. The last test repeats
 * this through files, where the line must name the path.
 */
#include <gtest/gtest.h>

#include "engine/textures/Image.h"

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/GLTest.h"

namespace {

engine::Image quadrants() {
    // 2x2: red, green / blue, half-transparent white
    engine::Image image;
    image.width = 2;
    image.height = 2;
    // Rows run from the top and the bytes are RGBA with straight alpha. The lower right pixel is
    // the only one that multiplying by alpha changes.
    image.pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    return image;
}

TEST(ImageTest, PngRoundTripKeepsPixelsAndRowOrder) {
    testsupport::TempDir dir;
    // The folders do not exist yet in the fresh temporary folder, so saving has to create them.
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
    // 255 * 128 / 255 = 128. Encoding has to divide by alpha again, which the check for 255 below
    // confirms within a rounding error of 1.
    EXPECT_EQ(image.pixel(1, 1)[0], 128);
    auto bytes = image.encodePNG();
    ASSERT_TRUE(bytes);
    auto back = engine::Image::decodePNG(bytes->data(), bytes->size());
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->pixel(1, 1)[0], 255, 1);
    EXPECT_EQ(back->pixel(1, 1)[3], 128);
}

// A small JPEG made with libjpeg: the left half red, the right half blue. `scans` replaces
// the scan script (a progressive JPEG), one component when `grey`.
std::vector<std::uint8_t> redAndBlueJpeg(int width = 16, int height = 8,
                                         const std::vector<jpeg_scan_info>& scans = {},
                                         bool grey = false) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the output itself and enlarges it as needed. Destroying
    // the compressor does not free it, so this function does so after copying.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Needs the input colour space to be set already, and resets the scan script, so a custom
    // script has to be assigned after this call.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (!scans.empty()) {
        info.scan_info = scans.data();
        info.num_scans = static_cast<int>(scans.size());
    }
    jpeg_start_compress(&info, TRUE);
    // Starts as zeros, so green is never set. The same row is written for every scanline, since
    // the picture varies only from left to right.
    std::vector<std::uint8_t> row(std::size_t(width) * info.input_components);
    for (int x = 0; x < width; ++x) {
        if (grey) {
            row[x] = x < width / 2 ? 40 : 220;
            continue;
        }
        row[x * 3] = x < width / 2 ? 255 : 0;
        row[x * 3 + 2] = x < width / 2 ? 0 : 255;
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

// A valid progressive scan script for one component with `count` scans: the DC scan, then
// AC coefficients one by one, each in up to three successive-approximation steps.
std::vector<jpeg_scan_info> greyScans(int count) {
    // Every coefficient from 1 to 63 needs at least one scan if `count` allows, so 64 scans cover
    // them all once; further scans come from splitting coefficients. The largest possible result
    // is 1 + 63 * 3 = 190. Small counts simply leave the higher coefficients out.
    std::vector<jpeg_scan_info> scans;
    scans.push_back({1, {0}, 0, 0, 0, 0});
    for (int k = 1; k <= 63 && int(scans.size()) < count; ++k) {
        // Keeps one scan in reserve for each coefficient after k. For a count of 100 the first has
        // 100 - 1 - 62 = 37 to spend and takes 3. After 18 such coefficients 55 scans are used,
        // and the other 45 get one each: 55 + 45 = 100.
        const int steps = std::min(3, count - int(scans.size()) - (63 - k));
        if (steps <= 1) {
            scans.push_back({1, {0}, k, k, 0, 0});
            continue;
        }
        // The first scan leaves out the lowest steps - 1 bits, and each refinement adds one bit.
        // Three steps give the (high, low) pairs (0, 2), (2, 1) and (1, 0); a pair that does not
        // continue the one before would be an invalid script.
        scans.push_back({1, {0}, k, k, 0, steps - 1});
        for (int al = steps - 2; al >= 0; --al) scans.push_back({1, {0}, k, k, al + 1, al});
    }
    return scans;
}

// Rewrites the frame header's height and width (big-endian, after the precision byte).
void claimJpegSize(std::vector<std::uint8_t>& jpeg, int width, int height) {
    // Searches for the marker of a baseline (C0) or progressive (C2) frame, starting after the
    // two-byte start marker. Two length bytes and the precision byte follow the marker, which puts
    // the height at i + 5 and the width at i + 7. A width of 4097 is stored as 10 01. The bound
    // keeps i + 8 inside the data.
    for (std::size_t i = 2; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = std::uint8_t(height >> 8);
            jpeg[i + 6] = std::uint8_t(height);
            jpeg[i + 7] = std::uint8_t(width >> 8);
            jpeg[i + 8] = std::uint8_t(width);
            return;
        }
    }
    ADD_FAILURE() << "no frame header";
}

// The checksum PNG uses, worked out bit by bit. 0u - (crc & 1u) is all ones when the low bit is
// set and zero otherwise, so the polynomial is applied without a branch.
std::uint32_t crc32Of(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Rewrites the PNG header's width and height with a correct checksum, so that only the size
// can be the reason for a refusal.
std::vector<std::uint8_t> pngClaiming(std::uint32_t width, std::uint32_t height) {
    // The 8-byte signature and 4-byte chunk length put the chunk type at 12, the width at 16, the
    // height at 20 and the checksum at 29, which is 12 + 17. The pixel data still belongs to a 2x2
    // image, so a size within the limits fails later, as a broken PNG.
    auto png = *quadrants().encodePNG();
    const std::uint32_t values[] = {width, height};
    for (int v = 0; v < 2; ++v) {
        for (int b = 0; b < 4; ++b) png[16 + v * 4 + b] = std::uint8_t(values[v] >> (24 - 8 * b));
    }
    const std::uint32_t crc = crc32Of(&png[12], 17);  // "IHDR" and its 13 bytes
    for (int b = 0; b < 4; ++b) png[29 + b] = std::uint8_t(crc >> (24 - 8 * b));
    return png;
}

TEST(ImageTest, JpegPhotosDecodeToOpaqueRgba) {
    const auto bytes = redAndBlueJpeg();
    auto image = engine::Image::decode(bytes.data(), bytes.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(image->height, 8);
    // Sampled away from the colour edge at x = 8, where the lossy compression may blur. The bounds
    // are loose for the same reason.
    EXPECT_GT(image->pixel(2, 4)[0], 230);
    EXPECT_GT(image->pixel(13, 4)[2], 230);
    EXPECT_EQ(image->pixel(13, 4)[3], 255);
}

struct Refusal {
    const char* label;
    std::vector<std::uint8_t> bytes;
    const char* reason;  // null: decoded
};

// Every refusal is one log line with its reason; the size limits come before any allocation
// for the pixels, and damaged or endless JPEGs are refused instead of half-shown.
TEST(ImageTest, HostileImagesAreRefusedWithOneLineEach) {
    auto truncated = redAndBlueJpeg(64, 64);
    truncated.resize(truncated.size() * 2 / 3);
    auto progressive = redAndBlueJpeg(64, 64, greyScans(10), true);
    auto truncatedProgressive = progressive;
    truncatedProgressive.resize(progressive.size() / 2);
    auto claimsTooMany = redAndBlueJpeg();
    // Removes the two-byte end marker, so a decoder that passes the size check runs out of data.
    claimsTooMany.resize(claimsTooMany.size() - 2);  // nor any end marker
    claimJpegSize(claimsTooMany, 4097, 2048);
    auto claimsTheLimit = claimsTooMany;
    claimJpegSize(claimsTheLimit, 4096, 2048);
    // The cases sit on both sides of each limit. 4096 x 2048 and 8192 x 1024 are both 8388608
    // pixels and pass the size check, so they fail only on their data. 4097 x 2048 has 2048 pixels
    // more and is refused by size. 8193 x 1 has few pixels but too long a side.
    const Refusal cases[] = {
        {"png at the pixel limit", pngClaiming(4096, 2048), "broken PNG"},
        {"png one row over the pixel limit", pngClaiming(4096, 2049), "4096x2049 pixels"},
        {"png wide but small", pngClaiming(8192, 1024), "broken PNG"},
        {"png over the side limit", pngClaiming(8193, 1), "8193x1 pixels"},
        {"png with no pixels", pngClaiming(0, 5), "not a readable PNG"},
        {"garbage after a png signature", {0x89, 'P', 'N', 'G', 1, 2, 3}, "not a readable PNG"},
        {"nothing", {}, "not a readable PNG"},
        {"jpeg over the pixel limit", claimsTooMany, "4097x2048 pixels"},
        {"jpeg at the pixel limit, cut off", claimsTheLimit, "broken JPEG"},
        {"cut-off jpeg", truncated, "broken JPEG"},
        {"cut-off progressive jpeg", truncatedProgressive, "broken JPEG"},
        {"progressive jpeg", progressive, nullptr},
        {"jpeg with the most scans allowed",
         redAndBlueJpeg(8, 8, greyScans(engine::Image::kMaxJpegScans), true), nullptr},
        {"jpeg with one scan too many",
         redAndBlueJpeg(8, 8, greyScans(engine::Image::kMaxJpegScans + 1), true),
         "more than 100 scans"},
    };
    for (const Refusal& c : cases) {
        // A new capture for each case, so lines from an earlier image cannot count towards this
        // one.
        testsupport::CapturedLog log;
        auto image = engine::Image::decode(c.bytes.data(), c.bytes.size());
        const auto& lines = log.lines;
        if (c.reason == nullptr) {
            EXPECT_TRUE(image) << c.label;
            EXPECT_TRUE(lines.empty()) << c.label;
            continue;
        }
        EXPECT_FALSE(image) << c.label;
        ASSERT_EQ(lines.size(), 1u) << c.label;
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << c.label << ": " << lines[0];
    }
}

TEST(ImageTest, ALoadRefusalIsOneLineNamingTheFile) {
    testsupport::TempDir dir;
    auto truncated = redAndBlueJpeg(64, 64);
    truncated.resize(truncated.size() / 2);
    const std::string cut = dir.file("cut.jpg");
    ASSERT_TRUE(platform::Files::writeFileAtomically(cut, truncated));
    const std::string big = dir.file("big.png");
    const auto claiming = pngClaiming(8192, 8192);
    ASSERT_TRUE(platform::Files::writeFileAtomically(big, claiming));
    const std::string notPng = dir.file("text.png");
    ASSERT_TRUE(platform::Files::writeFileAtomically(notPng, "hello", 5));
    const std::string folder = dir.file("folder.png");
    ASSERT_TRUE(platform::Files::makeFolders(folder));
    // Covers different ways to fail: cut-off data, an excessive size, text instead of an image, a
    // folder with an image's name and a missing file. Each must give the same kind of line.
    for (const std::string& path : {cut, big, notPng, folder, dir.file("missing.png")}) {
        testsupport::CapturedLog log;
        EXPECT_FALSE(engine::Image::load(path)) << path;
        const auto& lines = log.lines;
        ASSERT_EQ(lines.size(), 1u) << path;
        // The prefix holds the full path, so the line identifies the file whichever check refused
        // it.
        EXPECT_NE(lines[0].find("Refusing image " + path + ": "), std::string::npos) << lines[0];
    }
}

}  // namespace
