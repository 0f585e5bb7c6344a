#include "platform/photos/linux/PixbufPhotoImages.h"

#include <gtest/gtest.h>
#include <png.h>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "tests/platform/Support.h"
#include "tests/support/WriteJpeg.h"

namespace platform {
namespace {

using testsupport::CapturedLog;
using testsupport::TempDir;

using RowMaker = ::testsupport::JpegRowMaker;
using ::testsupport::writeJpeg;

// A progressive scan script of 192 scans, far more than a camera writes: the first
// component's every AC coefficient comes in three scans of successive approximation.
std::vector<jpeg_scan_info> manyScans() {
    std::vector<jpeg_scan_info> scans{{3, {0, 1, 2}, 0, 0, 0, 0}};
    for (int k = 1; k <= 63; ++k) {
        scans.push_back({1, {0}, k, k, 0, 2});
        scans.push_back({1, {0}, k, k, 2, 1});
        scans.push_back({1, {0}, k, k, 1, 0});
    }
    scans.push_back({1, {1}, 1, 63, 0, 0});
    scans.push_back({1, {2}, 1, 63, 0, 0});
    return scans;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

using Rgb = std::array<int, 3>;
const Rgb kRed{230, 20, 20}, kGreen{20, 200, 20}, kBlue{20, 20, 230}, kWhite{250, 250, 250};

// Four quadrants: red top left, green top right, blue bottom left, white bottom right.
RowMaker quadrants(int width, int height) {
    return [=](int y, std::uint8_t* rgb) {
        for (int x = 0; x < width; ++x) {
            const Rgb& c =
                y < height / 2 ? (x < width / 2 ? kRed : kGreen) : (x < width / 2 ? kBlue : kWhite);
            for (int i = 0; i < 3; ++i) rgb[x * 3 + i] = std::uint8_t(c[i]);
        }
    };
}

Rgb at(const Picture& photo, int x, int y) {
    const std::uint8_t* p = &photo.bytes[(std::size_t(y) * photo.width + x) * 4];
    return {p[0], p[1], p[2]};
}

bool near(const Rgb& a, const Rgb& b) {
    for (int i = 0; i < 3; ++i) {
        if (std::abs(a[i] - b[i]) > 24) return false;
    }
    return true;
}

// The corners' colours: top left, top right, bottom left, bottom right, sampled a little inside.
std::array<Rgb, 4> corners(const Picture& photo) {
    const int l = 4, t = 4, r = photo.width - 5, b = photo.height - 5;
    return {at(photo, l, t), at(photo, r, t), at(photo, l, b), at(photo, r, b)};
}

// Turning a picture upright by its orientation tag, for all eight tags: the 64x32 source's
// quadrants red, green / blue, white must land where a viewer shows them.
TEST(PixbufPhotoImagesTest, TurnsEachOrientationTagUpright) {
    struct Case {
        int tag;
        int width, height;
        std::array<Rgb, 4> corners;  // top left, top right, bottom left, bottom right
    } cases[] = {
        {1, 64, 32, {kRed, kGreen, kBlue, kWhite}},  // as stored
        {2, 64, 32, {kGreen, kRed, kWhite, kBlue}},  // mirrored left to right
        {3, 64, 32, {kWhite, kBlue, kGreen, kRed}},  // half a turn
        {4, 64, 32, {kBlue, kWhite, kRed, kGreen}},  // mirrored top to bottom
        {5, 32, 64, {kRed, kBlue, kGreen, kWhite}},  // transposed
        {6, 32, 64, {kBlue, kRed, kWhite, kGreen}},  // a quarter clockwise
        {7, 32, 64, {kWhite, kGreen, kBlue, kRed}},  // transposed the other way
        {8, 32, 64, {kGreen, kWhite, kRed, kBlue}},  // a quarter anticlockwise
    };
    TempDir folder;
    PixbufPhotoImages images;
    for (const auto& c : cases) {
        SCOPED_TRACE("orientation " + std::to_string(c.tag));
        const std::string path = folder.file("tag" + std::to_string(c.tag) + ".jpg");
        writeJpeg(path, 64, 32, quadrants(64, 32), c.tag, false, 95);
        auto photo = images.decodeFile(path, 4096);
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->width, c.width);
        EXPECT_EQ(photo->height, c.height);
        const auto got = corners(*photo);
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(near(got[i], c.corners[i]))
                << "corner " << i << ": " << got[i][0] << "," << got[i][1] << "," << got[i][2];
        }
    }
}

// The longer side is brought down to the size asked for, turned or not, and never up.
TEST(PixbufPhotoImagesTest, ScalesTheLongerSideDownToTheLimitOnly) {
    struct Case {
        int width, height, tag, maxSide;
        int expectedWidth, expectedHeight;
    } cases[] = {
        {640, 480, 0, 2048, 640, 480},     // smaller: kept
        {1200, 800, 0, 600, 600, 400},     // landscape
        {1200, 800, 6, 600, 400, 600},     // turned a quarter: portrait
        {2000, 100, 0, 1000, 1000, 50},    // panorama
        {3000, 2000, 0, 1136, 1136, 757},  // reduced by libjpeg, then scaled
    };
    TempDir folder;
    PixbufPhotoImages images;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " within " +
                     std::to_string(c.maxSide));
        const std::string path = folder.file("scaled.jpg");
        writeJpeg(path, c.width, c.height, quadrants(c.width, c.height), c.tag);
        auto photo = images.decodeFile(path, c.maxSide);
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->width, c.expectedWidth);
        EXPECT_EQ(photo->height, c.expectedHeight);
        EXPECT_EQ(photo->bytes.size(), std::size_t(photo->width) * photo->height * 4);
    }
}

TEST(PixbufPhotoImagesTest, ReadsPngWithItsTransparency) {
    TempDir folder;
    const std::string path = folder.file("clear.png");
    std::vector<std::uint8_t> rgba(16 * 8 * 4, 0);
    for (int i = 0; i < 16 * 4; ++i) rgba[i * 4 + 0] = 200, rgba[i * 4 + 3] = 255;  // top half
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = 16;
    png.height = 8;
    png.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr));
    auto photo = PixbufPhotoImages().decodeFile(path, 100);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width, 16);
    EXPECT_EQ(photo->height, 8);
    EXPECT_EQ(photo->bytes[3], 255);
    EXPECT_EQ(photo->bytes[(7 * 16) * 4 + 3], 0);
}

// The largest amount of memory the process held since the counter was last cleared, in KiB.
long residentPeakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

long residentNowKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// A 48-megapixel photo (8000x6000, as phones take) is decoded at a reduced size: decoding it
// whole would hold 144 MB of pixels alone. The address sanitizer keeps freed blocks resident for
// a while and adds its shadow of every block: its build is allowed more, still short of a
// whole decode. The thread sanitizer's shadow alone outweighs a whole decode: its build does
// not measure.
#if DRESSUP_ASAN
constexpr long kDecodePeakBoundKiB = 135 * 1024;
#else
constexpr long kDecodePeakBoundKiB = 100 * 1024;
#endif
#if DRESSUP_TSAN
constexpr bool kMeasuresMemory = false;
#else
constexpr bool kMeasuresMemory = true;
#endif

TEST(PixbufPhotoImagesTest, DecodesA48MegapixelPhotoInBoundedMemory) {
    TempDir folder;
    const std::string path = folder.file("huge.jpg");
    constexpr int kWidth = 8000, kHeight = 6000;
    writeJpeg(
        path, kWidth, kHeight,
        [](int y, std::uint8_t* rgb) {
            for (int x = 0; x < kWidth; ++x) {
                rgb[x * 3 + 0] = std::uint8_t(x * 255 / kWidth);
                rgb[x * 3 + 1] = std::uint8_t(y * 255 / kHeight);
                rgb[x * 3 + 2] = std::uint8_t(((x / 400 + y / 400) % 2) * 200);
            }
        },
        6, false, 75);
    PixbufPhotoImages images;
    // Clearing the kernel's peak counter makes the peak below this decode's own.
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
    }
    const long before = residentNowKiB();
    auto photo = images.decodeFile(path, 2048);
    const long peak = residentPeakKiB();
    ASSERT_TRUE(photo);
    // Turned a quarter by its tag: 6000x8000 upright, 1536x2048 within the limit.
    EXPECT_EQ(photo->width, 1536);
    EXPECT_EQ(photo->height, 2048);
    if (kMeasuresMemory) {
        EXPECT_LT(peak - before, kDecodePeakBoundKiB) << "KiB held at the peak of the decode";
    }
    // The gradient survived: left is dark red, right full red (after the quarter turn, the
    // source's left edge is the top).
    EXPECT_LT(at(*photo, 768, 4)[0], 40);
    EXPECT_GT(at(*photo, 768, 2043)[0], 215);
}

// Each file that is not a usable picture is refused with one log line naming it, before
// any large allocation.
TEST(PixbufPhotoImagesTest, RefusesWhatIsNotAUsablePictureWithOneLine) {
    TempDir folder;
    writeJpeg(folder.file("whole.jpg"), 320, 240, quadrants(320, 240));
    const auto jpeg = readFile(folder.file("whole.jpg"));
    std::vector<std::uint8_t> noise(200 * 200 * 4);
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = std::uint8_t(i * 2654435761u >> 13);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 200;
    image.height = 200;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t pngSize = 0;
    png_image_write_to_memory(&image, nullptr, &pngSize, 0, noise.data(), 0, nullptr);
    std::vector<std::uint8_t> png(pngSize);
    ASSERT_TRUE(
        png_image_write_to_memory(&image, png.data(), &pngSize, 0, noise.data(), 0, nullptr));

    // A PNG header that claims 30000x30000 pixels (3.6 GB decoded), with a good checksum.
    std::vector<std::uint8_t> bomb = {0x89, 'P', 'N',  'G',  '\r', '\n', 0x1A, '\n',  //
                                      0,    0,   0,    13,   'I',  'H',  'D',  'R',   //
                                      0,    0,   0x75, 0x30, 0,    0,    0x75, 0x30, 8, 6, 0, 0, 0};
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 12; i < bomb.size(); ++i) {
        crc ^= bomb[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int shift = 24; shift >= 0; shift -= 8) bomb.push_back(std::uint8_t(crc >> shift));
    // Then the start of the data: the reader learns the size as it meets it.
    const std::uint8_t data[] = {0, 0, 0, 64, 'I', 'D', 'A', 'T'};
    bomb.insert(bomb.end(), std::begin(data), std::end(data));
    bomb.resize(bomb.size() + 64, 0);

    // Small JPEGs whose frame header claims 20000x20000 pixels: sequential and progressive.
    auto claimingHuge = [&](bool progressive) {
        const std::string path = folder.file(progressive ? "p.jpg" : "s.jpg");
        writeJpeg(path, 16, 16, quadrants(16, 16), 0, progressive);
        auto bytes = readFile(path);
        const std::uint8_t frame = progressive ? 0xC2 : 0xC0;
        for (std::size_t i = 2; i + 8 < bytes.size(); ++i) {
            if (bytes[i] == 0xFF && bytes[i + 1] == frame) {
                bytes[i + 5] = bytes[i + 7] = 20000 >> 8;
                bytes[i + 6] = bytes[i + 8] = 20000 & 0xFF;
                break;
            }
        }
        return bytes;
    };
    writeJpeg(folder.file("many.jpg"), 32, 32, quadrants(32, 32), 0, false, 90, manyScans());
    const auto manyScansJpeg = readFile(folder.file("many.jpg"));
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' "
        "height='10'/></svg>";
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty.jpg", {}, "empty"},
        {"notes.jpg", {'h', 'e', 'l', 'l', 'o', '\n'}, ""},
        {"cut.jpg", {jpeg.begin(), jpeg.begin() + jpeg.size() / 2}, "damaged"},
        {"header.jpg", {jpeg.begin(), jpeg.begin() + 200}, "damaged"},
        {"cut.png", {png.begin(), png.begin() + pngSize / 2}, "damaged"},
        {"bomb.png", bomb, "too large"},
        {"huge.jpg", claimingHuge(false), "too large"},
        {"huge-progressive.jpg", claimingHuge(true), "progressive JPEG of 20000x20000"},
        {"vector.svg", {svg.begin(), svg.end()}, "not a kind"},
        {"scans.jpg", manyScansJpeg, "more than 100 scans"},
    };
    PixbufPhotoImages images;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.name);
        writeFile(path, c.bytes);
        CapturedLog log;
        EXPECT_FALSE(images.decodeFile(path, 2048));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(path), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(c.reason), std::string::npos) << log.lines[0];
    }
    CapturedLog log;
    EXPECT_FALSE(images.decodeFile(folder.file("missing.jpg"), 2048));
    EXPECT_EQ(log.lines.size(), 1u);
}

// A named pipe picked as a photo: refused at once with one line, never waited on (nothing
// ever writes to it). A folder and a device are refused the same way.
TEST(PixbufPhotoImagesTest, NeverWaitsOnANamedPipeOrADevice) {
    TempDir folder;
    const std::string pipe = folder.file("photo.jpg");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {pipe, folder.path(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        CapturedLog log;
        auto decoding = std::async(std::launch::async,
                                   [&] { return PixbufPhotoImages().decodeFile(path, 512); });
        if (decoding.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Lets the reader go before failing.
            const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            FAIL() << "the decoder waited on it";
        }
        EXPECT_FALSE(decoding.get());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(path), std::string::npos) << log.lines[0];
    }
}

TEST(PixbufPhotoImagesTest, OffersTheMimeTypesOfJpegAndPngButNoVectors) {
    const auto types = PixbufPhotoImages().mimeTypes();
    auto has = [&](const char* type) {
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    EXPECT_TRUE(has("image/jpeg"));
    EXPECT_TRUE(has("image/png"));
    EXPECT_FALSE(has("image/svg+xml"));
    EXPECT_FALSE(has("image/gif"));
}

TEST(PixbufPhotoImagesTest, ScalesToTheSizeAsked) {
    Picture photo;
    photo.width = 4;
    photo.height = 2;
    photo.bytes.assign(4 * 2 * 4, 255);
    const Picture scaled = PixbufPhotoImages().scaled(photo, 2, 1);
    EXPECT_EQ(scaled.width, 2);
    EXPECT_EQ(scaled.height, 1);
    ASSERT_EQ(scaled.bytes.size(), 8u);
    EXPECT_EQ(scaled.bytes[0], 255);
}

}  // namespace
}  // namespace platform
