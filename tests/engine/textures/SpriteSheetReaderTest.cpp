/*
 * Builds sprite sheet property lists in memory, as XML and as binary, and checks what
 * SpriteSheetReader makes of them: the frames of a good sheet, or no sheet plus a reason for a bad
 * one. Most sheets come from the shared fixtures and are then altered at one field, while deepXML
 * and sharedBinary write raw bytes for shapes that strain the nesting and expansion limits. Those
 * two also feed PlistLimits::check directly, to find where its limit lies. The last test goes
 * through real files, where the reason ends up in the log instead of being handed back.
 */
#include <gtest/gtest.h>

#include "engine/textures/formats/PlistLimits.h"
#include "engine/textures/formats/SpriteSheetReader.h"
#include "platform/log/Log.h"
#include "tests/engine/textures/FormatFixtures.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/GLTest.h"

namespace {

using engine::SpriteSheetReader;
using fixtures::Bytes;

// The reason is copied out on success as well as on failure, so a caller's string is overwritten
// on each call. Callers that only care about the sheet leave the pointer out.
std::optional<engine::SpriteSheet> parse(const Bytes& bytes, std::string* reasonOut = nullptr) {
    std::string reason;
    auto sheet = SpriteSheetReader::parse(bytes.data(), bytes.size(), reason);
    if (reasonOut) *reasonOut = reason;
    return sheet;
}

// Returns the first frame with this name, or null. The pointer leads into sheet.frames, so it is
// good only while that sheet lives and its frame list is unchanged.
const engine::SpriteSheetFrame* find(const engine::SpriteSheet& sheet, const std::string& name) {
    for (const auto& f : sheet.frames)
        if (f.name == name) return &f;
    return nullptr;
}

TEST(SpriteSheetReaderTest, EveryFormatInXMLAndBinaryGivesTheSameFrames) {
    // Covers the four formats in both encodings, eight sheets in all. The ASSERT macros return
    // from the whole test, so the first fatal failure also skips the remaining combinations; the
    // trace says which one was running.
    for (int format = 0; format <= 3; ++format) {
        for (bool binary : {false, true}) {
            SCOPED_TRACE("format " + std::to_string(format) + (binary ? " binary" : " XML"));
            // Only formats 2 and 3 are given a turned frame here. For formats 0 and 1 the same
            // frame must come back with rotated false.
            const bool canRotate = format >= 2;
            const Bytes bytes = fixtures::plistBytes(
                fixtures::sheet(format,
                                {{"pants_tightTop.png",
                                  fixtures::frameRecord(format, 10, 20, 30, 40, 1.5, -2, 34, 44)},
                                 {"turned.png", fixtures::frameRecord(format, 50, 60, 7, 9, 0, 0, 7,
                                                                      9, canRotate)}},
                                "atlas.pvr.ccz"),
                binary);
            std::string reason;
            auto sheet = parse(bytes, &reason);
            ASSERT_TRUE(sheet) << reason;
            EXPECT_EQ(sheet->textureFileName, "atlas.pvr.ccz");
            ASSERT_EQ(sheet->frames.size(), 2u);
            const auto* frame = find(*sheet, "pants_tightTop.png");
            ASSERT_TRUE(frame);
            EXPECT_EQ(frame->rect, engine::Rect(10, 20, 30, 40));
            EXPECT_EQ(frame->offset, engine::Vec2(1.5f, -2));
            EXPECT_EQ(frame->originalSize, engine::Size(34, 44));
            EXPECT_FALSE(frame->rotated);
            const auto* turned = find(*sheet, "turned.png");
            ASSERT_TRUE(turned);
            // The size goes in as 7 by 9 and must come back as 7 by 9 even when the frame is
            // rotated, so the reader does not swap width and height.
            EXPECT_EQ(turned->rect, engine::Rect(50, 60, 7, 9));
            EXPECT_EQ(turned->rotated, canRotate);
        }
    }
}

TEST(SpriteSheetReaderTest, ASheetWithoutMetadataIsFormatZeroWithoutAnAtlasName) {
    // The record uses the format 0 layout, with numbers under separate keys such as "x" and
    // "height". The frame can therefore be read back only if the reader falls back to format 0
    // when no format is given.
    auto sheet = parse(fixtures::plistBytes(
        fixtures::sheet(-1, {{"a.png", fixtures::frameRecord(0, 1, 2, 3, 4, 0, 0, 3, 4)}}), false));
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->textureFileName.empty());
    ASSERT_EQ(sheet->frames.size(), 1u);
    EXPECT_EQ(sheet->frames[0].rect, engine::Rect(1, 2, 3, 4));
}

TEST(SpriteSheetReaderTest, FormatThreeAliasesNameTheSameFrame) {
    // One record has to yield three frames: one under its own key and one for each of the two
    // aliases, all with the same rect.
    plist_t record = fixtures::frameRecord(3, 5, 6, 7, 8, 0, 0, 7, 8);
    plist_t aliases = plist_new_array();
    plist_array_append_item(aliases, plist_new_string("other.png"));
    plist_array_append_item(aliases, plist_new_string("third.png"));
    plist_dict_set_item(record, "aliases", aliases);
    auto sheet = parse(fixtures::plistBytes(fixtures::sheet(3, {{"main.png", record}}), true));
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->frames.size(), 3u);
    for (const char* name : {"main.png", "other.png", "third.png"}) {
        const auto* frame = find(*sheet, name);
        ASSERT_TRUE(frame) << name;
        EXPECT_EQ(frame->rect, engine::Rect(5, 6, 7, 8));
    }
}

TEST(SpriteSheetReaderTest, GeometryStringsMayCarrySpaces) {
    plist_t record = fixtures::frameRecord(1, 0, 0, 1, 1, 0, 0, 1, 1);
    // Setting a key that exists replaces its value, so this string takes the place of the
    // fixture's rect. It has spaces after braces and on either side of a comma, and 4e1 must be
    // read as 40.
    plist_dict_set_item(record, "frame", plist_new_string("{ {1.5, 2}, {3 ,4e1} }"));
    auto sheet = parse(fixtures::plistBytes(fixtures::sheet(1, {{"a.png", record}}), false));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->frames[0].rect, engine::Rect(1.5f, 2, 3, 40));
}

// Makes a sheet with one frame, "bad.png", that differs from a valid record in a single key. A
// null value removes the key; any other value replaces it and then belongs to the record, which
// frees it.
plist_t withField(int format, const char* key, plist_t value) {
    plist_t record = fixtures::frameRecord(format, 1, 2, 3, 4, 0, 0, 3, 4);
    if (value) {
        plist_dict_set_item(record, key, value);
    } else {
        plist_dict_remove_item(record, key);
    }
    return fixtures::sheet(format, {{"bad.png", record}});
}

// Nested arrays, `depth` deep, as XML.
Bytes deepXML(int depth) {
    std::string text = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < depth; ++i) text += "<array>";
    for (int i = 0; i < depth; ++i) text += "</array>";
    text += "</plist>";
    return Bytes(text.begin(), text.end());
}

// A binary list of `count` arrays, each holding the next one twice: tiny on disk, but
// 2^count values once every reference is expanded.
Bytes sharedBinary(int count) {
    Bytes b{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<std::uint8_t> offsets;
    for (int i = 0; i < count; ++i) {
        offsets.push_back(static_cast<std::uint8_t>(b.size()));
        if (i + 1 < count) {
            // 0xA2 marks an array of two items; the two bytes after it are object numbers, both
            // naming the next object.
            b.insert(b.end(), {0xA2, std::uint8_t(i + 1), std::uint8_t(i + 1)});
        } else {
            // The last object is an empty array, which ends the chain.
            b.push_back(0xA0);
        }
    }
    const std::size_t table = b.size();
    b.insert(b.end(), offsets.begin(), offsets.end());
    // The trailer's multi-byte numbers are big-endian, so a small value goes in the last byte of
    // its field: 15 for the object count, 31 for the table's position. Bytes 16 to 23 stay zero
    // and make object 0 the root.
    Bytes trailer(32, 0);
    trailer[6] = 1;  // offset size
    trailer[7] = 1;  // reference size
    trailer[15] = static_cast<std::uint8_t>(count);
    trailer[31] = static_cast<std::uint8_t>(table);
    b.insert(b.end(), trailer.begin(), trailer.end());
    return b;
}

TEST(SpriteSheetReaderTest, MalformedSheetsAreRefusedWithAReason) {
    Bytes truncated = fixtures::plistBytes(
        fixtures::sheet(2, {{"a.png", fixtures::frameRecord(2, 0, 0, 1, 1, 0, 0, 1, 1)}}), true);
    // A binary list keeps its trailer at the very end, so dropping the second half takes away the
    // part a parser needs first.
    truncated.resize(truncated.size() / 2);
    Bytes cyclic = sharedBinary(2);
    // In sharedBinary(2) byte 8 is the marker of object 0 and bytes 9 and 10 are its references.
    // Zeroing byte 9 turns the first reference from object 1 to object 0.
    cyclic[9] = 0;  // object 0 holds itself
    plist_t rootArray = plist_new_array();
    plist_t framesArray = plist_new_dict();
    plist_dict_set_item(framesArray, "frames", plist_new_array());
    plist_t recordNotDict = plist_new_dict();
    plist_t recordFrames = plist_new_dict();
    plist_dict_set_item(recordFrames, "a.png", plist_new_string("{{0,0},{1,1}}"));
    plist_dict_set_item(recordNotDict, "frames", recordFrames);
    plist_t formatAsString = fixtures::sheet(1, {});
    plist_dict_set_item(plist_dict_get_item(formatAsString, "metadata"), "format",
                        plist_new_string("1"));
    Bytes withNul = fixtures::plistBytes(
        fixtures::sheet(1, {{"ab.png", fixtures::frameRecord(1, 0, 0, 1, 1, 0, 0, 1, 1)}}), false);
    // Overwrites the "b" of "ab.png" in the finished XML. The length stays the same, so the zero
    // byte sits inside otherwise well-formed text.
    withNul[std::string(withNul.begin(), withNul.end()).find("ab.png") + 1] = 0;
    plist_t negativeFormat = fixtures::sheet(1, {});
    // The value is stored as an unsigned number with all 64 bits set, and the refusal must still
    // report it as -1.
    plist_dict_set_item(plist_dict_get_item(negativeFormat, "metadata"), "format",
                        plist_new_uint(static_cast<std::uint64_t>(-1)));
    plist_t badAliases = fixtures::frameRecord(3, 0, 0, 1, 1, 0, 0, 1, 1);
    plist_t aliasList = plist_new_array();
    plist_array_append_item(aliasList, plist_new_uint(7));
    plist_dict_set_item(badAliases, "aliases", aliasList);

    // Each case pairs the bytes with a fragment the reason must contain, so the rest of the
    // wording may change freely.
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reasonContains;
    };
    // The binary string with a NUL is a complete one-object list: 0x53 opens a 3-byte string at
    // offset 8, the offset table is the single byte 8 at position 12, and the trailer ends in that
    // 12. The deep XML has an array as its root, yet must be refused for its depth, so the nesting
    // check has to come before the check of the root's type.
    const Case cases[] = {
        {"format 4", fixtures::plistBytes(fixtures::sheet(4, {}), false), "unsupported format 4"},
        {"format -1", fixtures::plistBytes(negativeFormat, false), "unsupported format -1"},
        {"format as a string", fixtures::plistBytes(formatAsString, false),
         "\"format\" is a string"},
        {"no frames", fixtures::plistBytes(plist_new_dict(), false), "has no \"frames\""},
        {"frames as an array", fixtures::plistBytes(framesArray, true), "\"frames\" is an array"},
        {"root is an array", fixtures::plistBytes(rootArray, false), "root is an array"},
        {"record not a dictionary", fixtures::plistBytes(recordNotDict, false),
         "frame \"a.png\" is a string"},
        {"real as a string", fixtures::plistBytes(withField(0, "x", plist_new_string("1")), false),
         "\"x\" is a string, not a number"},
        {"missing height", fixtures::plistBytes(withField(0, "height", nullptr), true),
         "has no \"height\""},
        {"rect as a real", fixtures::plistBytes(withField(1, "frame", plist_new_real(1)), false),
         "\"frame\" is a real, not a string"},
        {"rect string cut short",
         fixtures::plistBytes(withField(2, "frame", plist_new_string("{{1,2},{3,4}")), false),
         "not a geometry string"},
        {"point with words",
         fixtures::plistBytes(withField(2, "offset", plist_new_string("{one,two}")), true),
         "not a geometry string"},
        {"negative size",
         fixtures::plistBytes(withField(1, "sourceSize", plist_new_string("{-3,4}")), false),
         "negative size"},
        {"huge coordinate", fixtures::plistBytes(withField(0, "x", plist_new_real(1e300)), false),
         "out of range"},
        {"rotated as a string",
         fixtures::plistBytes(withField(2, "rotated", plist_new_string("YES")), false),
         "\"rotated\" is a string"},
        {"alias not a string",
         fixtures::plistBytes(fixtures::sheet(3, {{"a.png", badAliases}}), false),
         "alias that is not a string"},
        {"truncated binary", truncated, "property list"},
        {"not a property list", Bytes{'h', 'e', 'l', 'l', 'o'}, "not a readable property list"},
        {"empty", {}, "empty"},
        {"NUL in XML text", withNul, "NUL byte"},
        {"NUL in a binary string",
         Bytes{'b', 'p', 'l', 'i', 's', 't', '0', '0', 0x53, 'a', 0, 'b', 8, 0, 0,
               0,   0,   0,   0,   1,   1,   0,   0,   0,    0,   0, 0,   0, 1, 0,
               0,   0,   0,   0,   0,   0,   0,   0,   0,    0,   0, 0,   0, 0, 12},
         "NUL character"},
        {"deep XML", deepXML(100000), "nests deeper"},
        {"cyclic binary", cyclic, "refers to itself"},
        {"shared binary bomb", sharedBinary(30), "more than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        EXPECT_FALSE(parse(c.bytes, &reason));
        // A sheet refused for some other cause still fails the case, because the fragment would be
        // missing.
        EXPECT_NE(reason.find(c.reasonContains), std::string::npos) << reason;
    }
}

TEST(SpriteSheetReaderTest, ModestNestingAndSharingPassTheLimits) {
    std::string reason;
    // The check is called directly because the reader refuses any list whose root is an array.
    // Exactly kMaxDepth levels must pass and one more must fail, so the limit itself is allowed.
    const Bytes xml = deepXML(engine::PlistLimits::kMaxDepth);
    EXPECT_TRUE(engine::PlistLimits::check(xml.data(), xml.size(), reason)) << reason;
    // Ten levels expand to 2^10 - 1 = 1023 values, which must pass; the 30 levels refused above
    // would come to 1,073,741,823.
    const Bytes shared = sharedBinary(10);
    EXPECT_TRUE(engine::PlistLimits::check(shared.data(), shared.size(), reason)) << reason;
    const Bytes tooDeep = deepXML(engine::PlistLimits::kMaxDepth + 1);
    EXPECT_FALSE(engine::PlistLimits::check(tooDeep.data(), tooDeep.size(), reason));
}

TEST(SpriteSheetReaderTest, ReadingAFileLogsOneLineNamingItWhenItFails) {
    testsupport::TempDir dir;
    ASSERT_TRUE(fixtures::writeFile(dir.file("bad.plist"),
                                    fixtures::plistBytes(fixtures::sheet(9, {}), false)));
    ASSERT_TRUE(fixtures::writeFile(
        dir.file("good.plist"),
        fixtures::plistBytes(
            fixtures::sheet(1, {{"a.png", fixtures::frameRecord(1, 0, 0, 2, 2, 0, 0, 2, 2)}}),
            true)));
    // Capturing starts after the files are written, and the good file is read first. A line logged
    // for it would raise the count to three and fail the size check.
    testsupport::CapturedLog log;
    EXPECT_TRUE(SpriteSheetReader::readFile(dir.file("good.plist")));
    EXPECT_FALSE(SpriteSheetReader::readFile(dir.file("bad.plist")));
    EXPECT_FALSE(SpriteSheetReader::readFile(dir.file("absent.plist")));
    const auto& lines = log.lines;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("bad.plist: unsupported format 9"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("absent.plist: no such file"), std::string::npos) << lines[1];
}

}  // namespace
