/*
 * Checks how accessory records in a property list become recipes for one character on one device.
 * Each test wraps a string of records in a small plist, parses it into a catalogue and asks for a
 * recipe by key, character, tablet flag and screen centre. The expectations cover which keys are
 * kept, which fields a character's own record may replace, how missing or absurd numbers read, and
 * how positions scale for head pieces and for neck pieces.
 */
#include "game/scenes/AccessoryCatalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/platform/Support.h"

namespace {

using engine::Vec2;
using game::AccessoryCatalogue;

// Turns records into a catalogue. A parse error is reported with its reason as a non-fatal failure
// and an empty catalogue is returned, since GoogleTest's fatal assertions cannot be used in a
// function that returns a value.
AccessoryCatalogue parse(const std::string& records) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
        "<key>Accessories</key><dict>" +
        records + "</dict></dict></plist>";
    std::string reason;
    auto root = engine::PropertyList::parse(reinterpret_cast<const std::uint8_t*>(xml.data()),
                                            xml.size(), reason);
    EXPECT_TRUE(root) << reason;
    return root ? AccessoryCatalogue::fromPropertyList(*root) : AccessoryCatalogue{};
}

// Takes the coordinates as text so that a case controls exactly what the parser reads, including
// values such as 1e300 that no float can hold.
std::string point(const char* x, const char* y) {
    return std::string("<key>Position</key><array><real>") + x + "</real><real>" + y +
           "</real></array>";
}

// A hat with a lynx record that renames it and moves it, a guy record that only rescales it,
// a neck piece, and a record that lacks every number.
const std::string kRecords =
    "<key>Chullo</key><dict><key>Category</key><string>Hat</string>"
    "<key>ThumbScale</key><real>0.8</real><key>Rotation</key><real>-6</real>" +
    point("-3", "62") +
    "<key>ShelfOffset</key><real>4.5</real><key>sound</key><string>acc_hat.caf</string>"
    "<key>Lynx</key><dict><key>Name</key><string>Chullo_Lynx</string>" +
    point("1.5", "66") +
    "<key>Rotation</key><real>3</real></dict>"
    "<key>guy</key><dict><key>ThumbScale</key><real>0.6</real>"
    "<key>ShelfOffset</key><real>99</real><key>Category</key><string>Scarf</string></dict>"
    "</dict>"
    "<key>Tie</key><dict><key>Category</key><string>Collar</string>" +
    point("161", "240") +
    "</dict>"
    "<key>Bare</key><dict><key>Category</key><string>Glasses</string></dict>"
    "<key>NoCategory</key><dict><key>Rotation</key><real>4</real></dict>"
    "<key>NotARecord</key><string>Hat</string>";

TEST(AccessoryCatalogueTest, KeysWithoutARecordOrACategoryAreLeftOut) {
    const auto catalogue = parse(kRecords);
    // Of the five top-level keys, Chullo, Tie and Bare remain. NoCategory is a record without a
    // category, and NotARecord holds a string where a dictionary is needed.
    EXPECT_EQ(catalogue.size(), 3u);
    EXPECT_TRUE(catalogue.contains("Bare"));
    EXPECT_FALSE(catalogue.contains("NoCategory"));
    EXPECT_FALSE(catalogue.contains("NotARecord"));
    // A key that was left out and a key that was never in the list give the same empty result.
    EXPECT_FALSE(catalogue.recipe("NoCategory", "girl", false, {160, 240}));
    EXPECT_FALSE(catalogue.recipe("Fez", "girl", false, {160, 240}));
}

TEST(AccessoryCatalogueTest, ACharactersRecordOverridesOnlyWhatItHolds) {
    const auto catalogue = parse(kRecords);
    struct Case {
        const char* character;
        const char* fullName;
        float thumbScale, rotation;
        Vec2 phone;
    };
    const Case cases[] = {
        {"girl", "Chullo.png", 0.8f, -6, {-3, 62}},
        {"Lynx", "Chullo_Lynx.png", 0.8f, 3, {1.5f, 66}},
        // Category and shelf offset are never the character's.
        {"guy", "Chullo.png", 0.6f, -6, {-3, 62}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character);
        for (const bool tablet : {false, true}) {
            // The centre passed here is far from any real screen's, so a hat whose position
            // wrongly depended on it would fail at once.
            const auto r = catalogue.recipe("Chullo", c.character, tablet, {999, 999});
            ASSERT_TRUE(r);
            const float k = tablet ? 2 : 1;
            EXPECT_EQ(r->fullName, c.fullName);
            // The thumbnail name comes from the key, not from the character's Name: the lynx wears
            // Chullo_Lynx.png but its shelf still shows Chullo_Shelf.png.
            EXPECT_EQ(r->thumbName, "Chullo_Shelf.png");
            EXPECT_FLOAT_EQ(r->thumbScale, c.thumbScale);
            EXPECT_FLOAT_EQ(r->rotation, c.rotation);
            EXPECT_EQ(r->position, c.phone * k);  // head types: doubled, never cut
            EXPECT_EQ(r->type, "Hat");
            EXPECT_EQ(r->sound, "acc_hat.caf");
            // The offset scales with the device as well: 4.5 on a phone, 9 on a tablet.
            EXPECT_FLOAT_EQ(r->shelfOffset, 4.5f * k);
        }
    }
}

TEST(AccessoryCatalogueTest, MissingNumbersReadAsZero) {
    const auto r = parse(kRecords).recipe("Bare", "Sloth", true, {384, 512});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->fullName, "Bare.png");
    EXPECT_EQ(r->thumbScale, 0);
    EXPECT_EQ(r->rotation, 0);
    // Glasses are placed as a head type, so a missing position gives the origin and not the screen
    // centre that was passed in.
    EXPECT_EQ(r->position, Vec2(0, 0));
    EXPECT_EQ(r->shelfOffset, 0);
    EXPECT_EQ(r->sound, "");
}

// Finite but absurd numbers are damage: each is said in a line and read as if absent.
TEST(AccessoryCatalogueTest, AbsurdNumbersAreSaidAndReadAsAbsent) {
    const auto catalogue = parse(
        "<key>Fez</key><dict><key>Category</key><string>Hat</string>"
        "<key>ThumbScale</key><real>1e300</real><key>Rotation</key><real>-6</real>" +
        point("1e300", "62") + "</dict>");
    // Capturing starts after the parse, so both expected lines have to come from the recipe call.
    platform::testsupport::CapturedLog log;
    const auto r = catalogue.recipe("Fez", "girl", false, {160, 240});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->thumbScale, 0);
    EXPECT_EQ(r->rotation, -6);
    // One absurd coordinate discards the pair: the 62 is a sound number, yet it is not kept on its
    // own.
    EXPECT_EQ(r->position, Vec2(0, 0));
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("ThumbScale"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[1].find("Position"), std::string::npos) << log.lines[1];
}

// Neck pieces are written on a 320 x 480 screen and placed from the device's screen centre,
// the distance scaled and cut toward zero.
TEST(AccessoryCatalogueTest, NeckPiecesArePlacedFromTheScreenCentre) {
    struct Case {
        const char *x, *y;
        bool tablet;
        Vec2 centre, expected;
    };
    // The distance from (160, 240) is scaled, then cut, then added to the centre. For 160.7 on a
    // tablet, 0.7 doubles to 1.4, is cut to 1 and gives 385. For 239.3, -0.7 becomes -1.4 and then
    // -1, giving 511; rounding down would give 510. For 157.4 and 298.6, -5.2 and 117.2 become -5
    // and 117, giving (379, 629).
    const Case cases[] = {
        {"160", "240", false, {160, 240}, {160, 240}},
        {"160", "240", false, {160, 284}, {160, 284}},  // tall phone
        {"160", "240", true, {384, 512}, {384, 512}},
        {"161", "240", false, {160, 240}, {161, 240}},
        {"161", "240", true, {384, 512}, {386, 512}},
        {"160.7", "239.3", false, {160, 240}, {160, 240}},
        {"160.7", "239.3", true, {384, 512}, {385, 511}},
        {"157.4", "298.6", true, {384, 512}, {379, 629}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.x) + "," + c.y + (c.tablet ? " tablet" : " phone"));
        const auto catalogue =
            parse("<key>Tie</key><dict><key>Category</key><string>Collar</string>" +
                  point(c.x, c.y) + "</dict>");
        const auto r = catalogue.recipe("Tie", "girl", c.tablet, c.centre);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->position, c.expected);
    }
}

}  // namespace
