/*
 * Follows a new game from the random numbers to the dealt cuts, scales and painted pattern
 * textures. Five numbers are drawn per game, and a scripted source feeds known ones so that the
 * outcome can be worked out by hand. Swatch sheets of one flat colour each let a painted texture
 * be read back and named. Further cases cover the fixed outfit of a first play, clearing before a
 * new deal, absent art files and a stored fabric photo. A second fixture repeats the painting with
 * the colours of the built bundle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/base/Random.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/formats/ResolutionLookup.h"
#include "engine/textures/formats/ResourceFormats.h"
#include "game/render/PatternTextures.h"
#include "game/state/GameManager.h"
#include "platform/files/Files.h"
#include "tests/game/render/SheetFixture.h"
#include "tests/platform/Support.h"
#include "tests/support/GLTest.h"

namespace {

using game::GameManager;

// The colours must stay different from each other, because colourOf goes from a pixel back to a
// name and returns the first match. They are opaque, so a painted pixel also differs from the
// blank texture, whose alpha is 0.
const std::map<std::string, engine::Color4B> kColours{
    {"color_green", {40, 180, 70, 255}},  {"color_orange", {250, 140, 30, 255}},
    {"color_pink", {250, 150, 200, 255}}, {"color_purple", {130, 60, 170, 255}},
    {"color_red", {220, 30, 40, 255}},    {"color_yellow", {250, 220, 40, 255}},
    {"color_navy", {20, 30, 90, 255}},    {"color_blue", {40, 110, 230, 255}},
    {"color_grey", {128, 128, 128, 255}},
};

// The game's own blank pattern texture and shaders, and a swatch sheet of a known colour for
// each colour name.
class NewGameTest : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        engine::installResourceFormats();
        // Lookups remembered from an earlier test could point into another bundle, so they are
        // dropped before this one is filled and again in TearDown.
        engine::ResolutionLookup::clearCache();
        const std::string bundle = temp.file("bundle");
        // A fatal failure in SetUp keeps the test body from running, so without a built bundle the
        // tests stop with this message and not with failures further on.
        ASSERT_TRUE(sheetfixture::copyFromBuiltBundle(bundle, {"Shaders", "emptyTexture.pvr.ccz"}))
            << "the built bundle (DRESSUP_BUNDLE) has the shaders and the blank pattern";
        for (const auto& [name, colour] : kColours) {
            ASSERT_TRUE(sheetfixture::writeSheet(bundle, name, {name + ".png"}, colour));
        }
    }
    void TearDown() override {
        // The scripted source captures this fixture and writes to its counter, so it has to be
        // removed before the fixture is destroyed.
        engine::Random::setSource({});
        engine::ResolutionLookup::clearCache();
        GLTest::TearDown();
    }

    // Feeds the random source these numbers, in order; counts what was drawn.
    void script(std::vector<std::uint32_t> numbers) {
        drawn = 0;
        // The source owns its list. Drawing more numbers than were given makes at() throw, so an
        // extra draw cannot go unnoticed.
        engine::Random::setSource(
            [this, numbers = std::move(numbers)] { return numbers.at(drawn++); });
    }

    // The colour name whose swatch fills both halves of the pattern, or why not.
    std::string colourOf(const std::shared_ptr<engine::Texture2D>& pattern) {
        if (!pattern) return "no texture";
        const engine::Image pixels = testsupport::readTexture(*pattern);
        auto at = [&](int x, int y) {
            // Four bytes per pixel, rows one after another: in an image 8 wide, the pixel at x 4,
            // y 2 starts at byte (2 * 8 + 4) * 4 = 80.
            const auto* p = &pixels.pixels[(std::size_t(y) * pixels.width + x) * 4];
            return engine::Color4B{p[0], p[1], p[2], p[3]};
        };
        // One sample from the middle of each half, at a quarter and three quarters of the height.
        // If just one half was painted the two differ, and that is reported instead of a colour
        // name.
        const engine::Color4B lower = at(pixels.width / 2, pixels.height / 4);
        const engine::Color4B upper = at(pixels.width / 2, pixels.height * 3 / 4);
        if (!(lower == upper)) return "halves differ";
        for (const auto& [name, colour] : kColours) {
            if (colour == lower) return name;
        }
        return "unknown colour";
    }

    std::size_t drawn = 0;
};

TEST_F(NewGameTest, StartingOutfitFromTheRandomSource) {
    struct Case {
        std::vector<std::uint32_t> numbers;  // sleeve, top, pants, shirt colour, pants colour
        int sleeve, body, pants;
        const char* shirtColour;
        const char* pantsColour;
    };
    // In the second case sleeve number 4 picks the last of five starting sleeves, sleeve_slim,
    // which sits at 6 in the catalogue. In the last case 4294967295 leaves 0 for five sleeves, 3
    // for seven tops, 0 for five pants, 3 for six shirt colours and 0 for three pants colours.
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, 0, 0, 0, "color_green", "color_navy"},
        // Indexes are looked up by name in the catalogues, not taken from the short lists.
        {{4, 6, 4, 5, 2}, 6, 5, 3, "color_yellow", "color_grey"},
        {{2, 2, 3, 1, 1}, 1, 7, 4, "color_orange", "color_blue"},
        // Whole 32-bit numbers modulo each list's length.
        {{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
         0,
         3,
         0,
         "color_purple",
         "color_navy"},
    };
    GameManager state;
    // Without this the state could count as a first play, which replaces the drawn cuts with a
    // fixed outfit.
    state.selectedFirstCharacter = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numbers[0]);
        script(c.numbers);
        state.setupGame(game::PatternTextures::plainColour);
        // One number serves both sleeves and one colour serves both shirt textures, so five draws
        // are enough. The order matters, as each position in the script has its own meaning.
        EXPECT_EQ(drawn, 5u);
        EXPECT_EQ(state.leftArmShape, c.sleeve);
        EXPECT_EQ(state.rightArmShape, c.sleeve);
        EXPECT_EQ(state.bodyShape, c.body);
        EXPECT_EQ(state.pantsShape, c.pants);
        EXPECT_EQ(state.leftArmScaleY, 3.0f);
        EXPECT_EQ(state.rightArmScaleY, 3.0f);
        EXPECT_EQ(state.bodyScaleY, 4.0f);
        EXPECT_EQ(state.pantsScaleY, 8.0f);
        EXPECT_EQ(colourOf(state.shirtBodyPattern), c.shirtColour);
        EXPECT_EQ(colourOf(state.shirtArmsPattern), c.shirtColour);
        EXPECT_EQ(colourOf(state.pantsPattern), c.pantsColour);
        // Body and arms share a colour but not a texture, so that painting on one does not change
        // the other. The old patterns, by contrast, must be the very same textures as the current
        // ones at the start of a game.
        EXPECT_NE(state.shirtBodyPattern, state.shirtArmsPattern) << "a texture each";
        EXPECT_EQ(state.oldShirtBodyPatterns, state.shirtBodyPattern);
        EXPECT_EQ(state.oldShirtArmsPatterns, state.shirtArmsPattern);
        EXPECT_EQ(state.oldPantsPatterns, state.pantsPattern);
    }
}

TEST_F(NewGameTest, TheFirstPlayGetsTheFirstOutfitInTheDrawnColours) {
    GameManager state;
    state.selectedFirstCharacter = true;
    // The same numbers as in the second case above, which gave sleeve 6 and top 5. Here the cuts
    // are overruled while the colours still follow the numbers. Pants number 4 would pick
    // pants_tight anyway, so it is the scale of 9 instead of 8 that shows the first outfit was
    // used.
    script({4, 6, 4, 5, 2});
    state.setupGame(game::PatternTextures::plainColour);
    EXPECT_EQ(drawn, 5u) << "the random cuts are drawn all the same";
    EXPECT_EQ(state.armShapes.at(state.leftArmShape), "sleeve_rolledUp");
    EXPECT_EQ(state.armShapes.at(state.rightArmShape), "sleeve_rolledUp");
    EXPECT_EQ(state.upperBodyShapes.at(state.bodyShape), "top_tank");
    EXPECT_EQ(state.pantShapes.at(state.pantsShape), "pants_tight");
    EXPECT_EQ(state.leftArmScaleY, 3.7f);
    EXPECT_EQ(state.rightArmScaleY, 3.7f);
    EXPECT_EQ(state.bodyScaleY, 4.0f);
    EXPECT_EQ(state.pantsScaleY, 9.0f);
    EXPECT_EQ(colourOf(state.shirtBodyPattern), "color_yellow");
    EXPECT_EQ(colourOf(state.pantsPattern), "color_grey");
}

TEST_F(NewGameTest, SeededGamesDealOnlyTheStartingCutsAndColours) {
    const std::vector<std::string> sleeves{"sleeve_bishop", "sleeve_frenchCuff", "sleeve_rolledUp",
                                           "sleeve_round", "sleeve_slim"};
    const std::vector<std::string> tops{"top_a-shaped", "top_balloon", "top_tee",  "top_round",
                                        "top_sharp",    "top_tank",    "top_shirt"};
    const std::vector<std::string> pants{"pants_baggy", "pants_bellBottoms", "pants_puff",
                                         "pants_ruffEdges", "pants_tight"};
    const std::vector<std::string> shirtColours{"color_green",  "color_orange", "color_pink",
                                                "color_purple", "color_red",    "color_yellow"};
    const std::vector<std::string> pantsColours{"color_navy", "color_blue", "color_grey"};
    auto in = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    // A fixed seed makes the forty games repeatable, so a failure can be reproduced.
    engine::Random::seed(20);
    GameManager state;
    state.selectedFirstCharacter = false;
    std::map<std::string, int> seen;
    for (int game = 0; game < 40; ++game) {
        // The first-play flag survives the reset inside resetGame, so setting it to false once
        // before the loop is enough.
        state.resetGame(game::PatternTextures::plainColour);
        ASSERT_EQ(state.leftArmShape, state.rightArmShape);
        // The catalogue has seven sleeves, 0 to 6, and index 7 stands for the bare arm. The check
        // has to stop the test, since at() below would throw for 7.
        ASSERT_LT(state.leftArmShape, 7) << "never a bare arm";
        EXPECT_TRUE(in(sleeves, state.armShapes.at(state.leftArmShape)));
        EXPECT_TRUE(in(tops, state.upperBodyShapes.at(state.bodyShape)));
        EXPECT_TRUE(in(pants, state.pantShapes.at(state.pantsShape))) << "never a skirt";
        const std::string shirt = colourOf(state.shirtBodyPattern);
        EXPECT_TRUE(in(shirtColours, shirt)) << shirt;
        EXPECT_EQ(colourOf(state.shirtArmsPattern), shirt);
        const std::string legs = colourOf(state.pantsPattern);
        EXPECT_TRUE(in(pantsColours, legs)) << legs;
        ++seen[state.upperBodyShapes.at(state.bodyShape)];
    }
    // Seven tops can be dealt, and more than three different ones must turn up in forty games. A
    // deal stuck on one cut would pass the checks inside the loop.
    EXPECT_GT(seen.size(), 3u) << "the cuts vary from game to game";
}

TEST_F(NewGameTest, ANewGameClearsTheLastOneFirst) {
    GameManager state;
    state.characterName = "Lynx";
    state.decorationsBody.resize(2);
    state.accessories = {"Hat.png"};
    state.selectedShelfPage = 2;
    state.numberOfVisitsToWorkbench = 4;
    state.resetGame(game::PatternTextures::plainColour);
    EXPECT_EQ(state.characterName, "") << "the loading screen puts the name back";
    EXPECT_TRUE(state.decorationsBody.empty());
    EXPECT_TRUE(state.accessories.empty());
    EXPECT_EQ(state.selectedShelfPage, 0);
    EXPECT_EQ(state.numberOfVisitsToWorkbench, 4);
    EXPECT_TRUE(state.shirtBodyPattern && state.shirtArmsPattern && state.pantsPattern);
    // A reset alone leaves this scale at 0, so a positive value shows that the outfit was dealt
    // after the clearing and not before it.
    EXPECT_GT(state.bodyScaleY, 0.f);
}

TEST_F(NewGameTest, MissingArtLeavesThePatternBlankOrAbsentAndSaysSo) {
    GameManager state;
    // Just the red sheet is taken away. Shirt colour number 4 is red, so the shirt loses its
    // swatch while the navy pants must still be painted in the same game.
    std::filesystem::remove(bundleFile("color_red.plist"));
    platform::testsupport::CapturedLog log;
    script({0, 0, 0, 4, 0});  // red shirt, navy pants
    state.setupGame(game::PatternTextures::plainColour);
    ASSERT_TRUE(state.shirtBodyPattern);
    // Byte 3 is the alpha of the first pixel. The texture itself exists, but nothing was painted
    // on it.
    EXPECT_EQ(testsupport::readTexture(*state.shirtBodyPattern).pixels[3], 0) << "blank";
    EXPECT_EQ(colourOf(state.pantsPattern), "color_navy");
    bool named = false;
    for (const auto& line : log.lines) named = named || line.find("color_red") != std::string::npos;
    EXPECT_TRUE(named);

    std::filesystem::remove(bundleFile("emptyTexture.pvr.ccz"));
    // The blank texture was already found during the first game, so a remembered lookup could
    // still lead to the deleted file.
    engine::ResolutionLookup::clearCache();
    // The first script is used up after five draws and a sixth would throw, so the second game
    // needs its own numbers.
    script({0, 0, 0, 0, 0});
    state.setupGame(game::PatternTextures::plainColour);
    EXPECT_FALSE(state.shirtBodyPattern);
    EXPECT_FALSE(state.pantsPattern);
}

TEST_F(NewGameTest, AStoredFabricPhotoIsOfferedAgain) {
    struct Asked {
        std::string thumb, shadow, texture;
    };
    std::vector<Asked> asked;
    // The maker is set for the whole class, not for one state, and this one refers to a local
    // list. It has to be taken out again before the test ends, which happens below.
    game::GameManager::setPhotoPrintMaker(
        [&](const std::string& thumb, const std::string& shadow, const std::string& texture) {
            asked.push_back({thumb, shadow, texture});
            // Returns no print: the test is about whether the maker is asked and with which file
            // names, not about the item it builds.
            return std::shared_ptr<game::ShelfItemPhotoPattern>();
        });
    GameManager state;
    state.setupGame(game::PatternTextures::plainColour);
    EXPECT_TRUE(asked.empty()) << "no stored photo";

    ASSERT_TRUE(platform::Files::makeFolders(files->documentsPath()));
    // The photo is recognised by its file name in the documents folder, so a tiny solid picture is
    // enough to stand for a stored one.
    ASSERT_TRUE(testsupport::solidImage(2, 2, {1, 2, 3, 255})
                    .savePNG(files->documentsFile("latest_photo_pattern.png")));
    state.setupGame(game::PatternTextures::plainColour);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].thumb, "photopattern_thumb.png");
    EXPECT_EQ(asked[0].shadow, "pattern_color_button_shadow.png");
    EXPECT_EQ(asked[0].texture, "latest_photo_pattern.png");

    // With the maker removed the photo is still on disk. The next game must not reach the old
    // maker, so the count stays at 1, and it must write to the log instead of failing.
    game::GameManager::setPhotoPrintMaker({});
    platform::testsupport::CapturedLog log;
    state.setupGame(game::PatternTextures::plainColour);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(log.lines.empty()) << "a stored photo with no print to offer it says so";
}

}  // namespace

// The game's own bundle has every colour a starting outfit may get.
class NewGameBundleTest : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        useBuiltBundle();
        engine::installResourceFormats();
        engine::ResolutionLookup::clearCache();
    }
    void TearDown() override {
        // The test's source refers to variables inside its loop, which are gone by now, so it must
        // not stay installed for the next test.
        engine::Random::setSource({});
        GLTest::TearDown();
    }
};

TEST_F(NewGameBundleTest, EveryStartingColourPaintsItsPattern) {
    GameManager state;
    state.selectedFirstCharacter = false;
    platform::testsupport::CapturedLog log;
    // Six passes cover the six shirt colours, and colour % 3 takes the three pants colours through
    // twice: pass 4 pairs shirt colour 4 with pants colour 1.
    for (std::uint32_t colour = 0; colour < 6; ++colour) {
        SCOPED_TRACE(colour);
        std::vector<std::uint32_t> numbers{0, 0, 0, colour, colour % 3};
        std::size_t next = 0;
        // Installed anew on each pass, because the numbers and the position belong to that pass.
        // The cuts stay at 0, as just the colours matter here.
        engine::Random::setSource([&] { return numbers.at(next++); });
        state.setupGame(game::PatternTextures::plainColour);
        for (const auto& pattern : {state.shirtBodyPattern, state.pantsPattern}) {
            ASSERT_TRUE(pattern);
            const engine::Image pixels = testsupport::readTexture(*pattern);
            for (const int y : {pixels.height / 4, pixels.height * 3 / 4}) {
                // The + 3 picks the alpha byte. The real swatches may be patterned, so the check
                // asks for an opaque pixel in each half and not for an exact colour.
                EXPECT_EQ(pixels.pixels[(std::size_t(y) * pixels.width + pixels.width / 2) * 4 + 3],
                          255);
            }
        }
    }
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}
