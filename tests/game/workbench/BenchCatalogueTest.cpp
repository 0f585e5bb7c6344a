/*
 * Checks how a BenchCatalogue is read from a property list and how it answers for pages. Small XML
 * bodies are wrapped, parsed and handed to fromPropertyList, and the result is compared entry by
 * entry. Unsound entries must drop out singly without taking their neighbours along.
 */
#include "game/workbench/BenchCatalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::BenchCatalogue;

// Takes just the inside of the top dictionary. If the XML does not parse, the reason is reported
// as a failure and an empty catalogue comes back, so the caller can go on.
BenchCatalogue parse(const std::string& body) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
        "</dict></plist>";
    std::string reason;
    auto root = engine::PropertyList::parse(reinterpret_cast<const std::uint8_t*>(xml.data()),
                                            xml.size(), reason);
    EXPECT_TRUE(root) << reason;
    return root ? BenchCatalogue::fromPropertyList(*root) : BenchCatalogue{};
}

// What is not sound is left out, one entry at a time; the rest is kept in order.
TEST(BenchCatalogueTest, KeepsTheSoundEntriesInOrder) {
    // The tint with two channels and the one with a string among its numbers drop out. The last is
    // kept with 300 cut to 255 and -5 raised to 0. Decorations without a name, or with an empty
    // one, are left out.
    const BenchCatalogue c = parse(
        "<key>Swatches</key><array><string>pattern_a</string><integer>3</integer>"
        "<string>color_b</string></array>"
        "<key>PageTints</key><array>"
        "<array><integer>1</integer><integer>2</integer><integer>3</integer></array>"
        "<array><integer>1</integer><integer>2</integer></array>"
        "<array><integer>1</integer><string>2</string><integer>3</integer></array>"
        "<array><real>300</real><integer>-5</integer><integer>255</integer></array>"
        "</array>"
        "<key>DecorationPages</key><array>"
        "<array><dict><key>name</key><string>Button.png</string></dict>"
        "<dict><key>name</key><string>Seam.png</string><key>flat</key><true/></dict>"
        "<dict><key>flat</key><true/></dict>"
        "<dict><key>name</key><string></string></dict></array>"
        "<string>not a page</string>"
        "<array/>"
        "</array>");
    EXPECT_EQ(c.swatches, (std::vector<std::string>{"pattern_a", "color_b"}));
    ASSERT_EQ(c.pageTints.size(), 2u);
    EXPECT_EQ(c.pageTints[0], (engine::Color3B{1, 2, 3}));
    EXPECT_EQ(c.pageTints[1], (engine::Color3B{255, 0, 255})) << "channels are clamped";
    // The string is not a page and goes, but the empty array stays as a page with nothing on it.
    ASSERT_EQ(c.decorationPages.size(), 2u);
    ASSERT_EQ(c.decorationPages[0].size(), 2u);
    EXPECT_EQ(c.decorationPages[0][0].name, "Button.png");
    EXPECT_FALSE(c.decorationPages[0][0].flat);
    EXPECT_EQ(c.decorationPages[0][1].name, "Seam.png");
    EXPECT_TRUE(c.decorationPages[0][1].flat);
    EXPECT_TRUE(c.decorationPages[1].empty());
}

// Print pages are whole pages of swatches; a page past the last tint is white.
TEST(BenchCatalogueTest, PagesAndTintsPastTheEnd) {
    BenchCatalogue c;
    for (int i = 0; i < 17; ++i) c.swatches.push_back("s" + std::to_string(i));
    c.pageTints = {{10, 20, 30}};
    // Two full pages out of 17 swatches leave some over, and those few do not get a third page.
    EXPECT_EQ(c.printPages(), 2);
    EXPECT_EQ(c.tint(0), (engine::Color3B{10, 20, 30}));
    EXPECT_EQ(c.tint(1), (engine::Color3B{255, 255, 255}));
    EXPECT_TRUE(parse("").swatches.empty());
    EXPECT_EQ(parse("").printPages(), 0);
}

}  // namespace
