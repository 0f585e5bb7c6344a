/*
 * Feeds good and deliberately spoilt compressed files to the unpackers and checks the bytes or the
 * reason that comes back. One tiny PVR image serves as payload throughout; the fixtures wrap it as
 * CCZ or gzip, and single bytes, lengths or header fields are then altered. The first tests work
 * on memory alone, through unpackCCZ and gunzip. The last two write files to a temporary folder
 * and go through readResourceImage, where the file name decides on the unwrapping and failures
 * show up as log lines.
 */
#include <gtest/gtest.h>

#include "engine/textures/formats/CompressedContainer.h"
#include "engine/textures/formats/PVRReader.h"
#include "engine/textures/formats/ResourceFormats.h"
#include "platform/log/Log.h"
#include "tests/engine/textures/FormatFixtures.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/GLTest.h"

namespace {

using engine::CompressedContainer;
using fixtures::Bytes;

// A 52-byte header and four RGBA pixels, 68 bytes in all. The last pixel, (1, 2, 3, 4), has a
// different value in each channel, so a swapped channel or row would be noticed.
const Bytes kPayload =
    fixtures::pvrV3(fixtures::channels("rgba", 8, 8, 8, 8), 2, 2,
                    {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 1, 2, 3, 4});

std::optional<Bytes> unpack(const Bytes& file, std::string& reason) {
    return CompressedContainer::unpackCCZ(file.data(), file.size(), reason);
}

TEST(CompressedContainerTest, VersionsUpToTwoWithZlibCompressionUnpack) {
    for (std::uint16_t version : {0, 1, 2}) {
        std::string reason;
        auto payload = unpack(fixtures::ccz(kPayload, version), reason);
        ASSERT_TRUE(payload) << "version " << version << ": " << reason;
        EXPECT_EQ(*payload, kPayload);
    }
}

TEST(CompressedContainerTest, BadContainersAreRefusedWithAReason) {
    Bytes wrongMagic = fixtures::ccz(kPayload);
    // Spoils only the last of the four magic bytes, so a check of the first three would not be
    // enough to pass.
    wrongMagic[3] = '?';
    Bytes truncatedStream = fixtures::ccz(kPayload);
    // A zlib stream ends in a 4-byte checksum, so cutting 6 bytes also takes away the last 2 bytes
    // of the compressed data.
    truncatedStream.resize(truncatedStream.size() - 6);
    Bytes damagedStream = fixtures::ccz(kPayload);
    // The container header takes 4 + 2 + 2 + 4 + 4 = 16 bytes, so index 16 is the first byte of
    // the stream.
    damagedStream[16] = 0xFF;  // zlib header byte: not deflate
    Bytes headerOnly = fixtures::ccz(kPayload);
    headerOnly.resize(10);
    struct Case {
        const char* name;
        Bytes file;
        const char* reasonContains;
    };
    // Each file breaks one rule, so the reason can be tied to it. 10 MiB is below the 64 MiB
    // limit, but deflate reaches only about 1032 to 1 and the stream here is far too short for
    // that. The payload has 68 bytes, so the two mismatch cases declare 67 and 69.
    const Case cases[] = {
        {"version 3", fixtures::ccz(kPayload, 3), "version 3"},
        {"compression type 1", fixtures::ccz(kPayload, 2, 1), "compression type 1"},
        {"wrong magic", wrongMagic, "magic"},
        {"header cut short", headerOnly, "shorter than the container header"},
        {"declared length over 64 MiB", fixtures::ccz(kPayload, 2, 0, (64u << 20) + 1),
         "over the limit"},
        {"declared length beyond any deflate ratio", fixtures::ccz(kPayload, 2, 0, 10u << 20),
         "cannot come from"},
        {"declared length 0", fixtures::ccz(kPayload, 2, 0, 0), "length is 0"},
        {"stream longer than declared",
         fixtures::ccz(kPayload, 2, 0, static_cast<std::uint32_t>(kPayload.size() - 1)),
         "more than the declared"},
        {"stream shorter than declared",
         fixtures::ccz(kPayload, 2, 0, static_cast<std::uint32_t>(kPayload.size() + 1)),
         "not the declared"},
        {"stream cut short", truncatedStream, "truncated"},
        {"damaged stream", damagedStream, "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        EXPECT_FALSE(unpack(c.file, reason));
        // Checks the reason as well as the refusal, since a file turned down by the wrong check
        // would otherwise pass unnoticed.
        EXPECT_NE(reason.find(c.reasonContains), std::string::npos) << reason;
    }
}

TEST(CompressedContainerTest, GzipUnpacksAndIsCappedAtSixtyFourMebibytes) {
    std::string reason;
    const Bytes small = fixtures::gzipCompress(kPayload);
    auto payload = CompressedContainer::gunzip(small.data(), small.size(), reason);
    ASSERT_TRUE(payload) << reason;
    EXPECT_EQ(*payload, kPayload);

    // Just fits: the growth stops exactly at the cap.
    const Bytes atCap = fixtures::gzipCompress(Bytes(CompressedContainer::kMaxUnpackedBytes, 0));
    auto big = CompressedContainer::gunzip(atCap.data(), atCap.size(), reason);
    ASSERT_TRUE(big) << reason;
    EXPECT_EQ(big->size(), CompressedContainer::kMaxUnpackedBytes);

    // One byte past the cap. Zeros shrink about a thousandfold, so the input stays small while the
    // output would exceed 64 MiB.
    const Bytes bomb = fixtures::gzipCompress(Bytes(CompressedContainer::kMaxUnpackedBytes + 1, 0));
    EXPECT_FALSE(CompressedContainer::gunzip(bomb.data(), bomb.size(), reason));
    EXPECT_NE(reason.find("larger than the limit"), std::string::npos) << reason;

    Bytes cut = small;
    // The gzip trailer (checksum and length) is 8 bytes long, so 10 bytes reach into the
    // compressed data too.
    cut.resize(cut.size() - 10);
    EXPECT_FALSE(CompressedContainer::gunzip(cut.data(), cut.size(), reason));
    EXPECT_NE(reason.find("truncated"), std::string::npos) << reason;

    // Gzip files begin with the bytes 1F 8B, so a run of 0x42 fails at the start.
    const Bytes garbage(40, 0x42);
    EXPECT_FALSE(CompressedContainer::gunzip(garbage.data(), garbage.size(), reason));
}

// Reading by file name: the wrapper is chosen by the name's ending, in any case.
TEST(CompressedContainerTest, TextureFilesAreUnwrappedByTheirName) {
    testsupport::TempDir dir;
    const Bytes raw = kPayload;
    ASSERT_TRUE(fixtures::writeFile(dir.file("a.pvr.ccz"), fixtures::ccz(raw)));
    ASSERT_TRUE(fixtures::writeFile(dir.file("b.pvr.gz"), fixtures::gzipCompress(raw)));
    ASSERT_TRUE(fixtures::writeFile(dir.file("c.pvr"), raw));
    ASSERT_TRUE(fixtures::writeFile(dir.file("D.PVR.CCZ"), fixtures::ccz(raw)));
    for (const char* name : {"a.pvr.ccz", "b.pvr.gz", "c.pvr", "D.PVR.CCZ"}) {
        SCOPED_TRACE(name);
        auto image = engine::readResourceImage(dir.file(name));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, 2);
        // The blue value of the last payload pixel. Its alpha is only 4, so multiplying by alpha
        // would have turned the 3 into 0.
        EXPECT_EQ(image->pixel(1, 1)[2], 3);
    }
}

TEST(CompressedContainerTest, MissingAndMisnamedFilesGiveOneLineNamingTheFile) {
    testsupport::TempDir dir;
    // A container saved under the plain ".pvr" name is not unwrapped, so it is no PVR file.
    ASSERT_TRUE(fixtures::writeFile(dir.file("wrapped.pvr"), fixtures::ccz(kPayload)));
    // Capturing starts after the files are written, so the two lines counted below belong to the
    // two reads, in the order of the calls.
    testsupport::CapturedLog log;
    EXPECT_FALSE(engine::readResourceImage(dir.file("missing.pvr.ccz")));
    EXPECT_FALSE(engine::readResourceImage(dir.file("wrapped.pvr")));
    const auto& lines = log.lines;
    // Has to stop the test on a mismatch, because the next checks index into the lines.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("missing.pvr.ccz: no such file"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("wrapped.pvr: not a PVR"), std::string::npos) << lines[1];
}

}  // namespace
