/*
 * Exercises the JSON text helpers and the lookup of images and fonts that ship with the library.
 * In the message tests, absent, empty, malformed or too deeply nested text gives no value instead
 * of an error. The bundle tests build a temporary game folder with the library's folder inside it,
 * and the size of the image that comes back tells which file was found.
 */
#include "game/MivoSpriggle/QKUtils.h"

#include <gtest/gtest.h>

#include "engine/textures/Image.h"
#include "game/MivoSpriggle/Bundle.h"
#include "game/MivoSpriggle/MivoSpriggle.h"
#include "game/MivoSpriggle/QKDebug.h"
#include "platform/app/Services.h"
#include "platform/files/Files.h"
#include "tests/platform/Support.h"

namespace {

using game::QKUtils;
using platform::Json;

TEST(QKUtilsTest, MessagesReadAsAnyJsonValueAndNothingElse) {
    struct Case {
        std::optional<std::string> text;
        std::optional<Json> value;
    };
    // The last row is well-formed JSON, 5000 arrays one inside the other, so only its depth can be
    // the reason it is refused.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"{\"action\":\"close\",\"data\":[1,true]}",
         Json{{"action", "close"}, {"data", Json::array({1, true})}}},
        {"\"bare\"", Json("bare")},
        {"7", Json(7)},
        {"{action:close}", std::nullopt},
        {"", std::nullopt},
        {std::string(5000, '[') + std::string(5000, ']'), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QKUtils::qk_deserializeMessageJSON(c.text), c.value)
            << c.text.value_or("(none)").substr(0, 40);
    }
}

TEST(QKUtilsTest, MessagesWriteAsCompactJson) {
    EXPECT_EQ(QKUtils::qk_serializeMessageJSON(
                  {{"event", "X-Promo"}, {"event_properties", {{"a b", "ä"}, {"n", 1.5}}}}),
              "{\"event\":\"X-Promo\",\"event_properties\":{\"a b\":\"ä\",\"n\":1.5}}");
    EXPECT_EQ(QKUtils::qk_serializeMessageJSON("text"), "\"text\"");
}

class LibraryBundleTest : public ::testing::Test {
protected:
    LibraryBundleTest() {
        platform::Files::makeFolders(library());
        image(2).savePNG(root.file("bundle/tile.png"));
        image(3).savePNG(library() + "/tile.png");
        image(4).savePNG(library() + "/gate_bg.png");
        image(5).savePNG(library() + "/card");
    }
    // The debug switch outlives the fixture, so it is turned off here to keep later tests silent.
    ~LibraryBundleTest() override { game::QKDebug::setEnabled(false); }

    std::string library() const { return root.file("bundle/MivoSpriggle.bundle"); }
    static engine::Image image(int side) {
        engine::Image image;
        image.width = image.height = side;
        image.pixels.assign(std::size_t(side * side * 4), 200);
        return image;
    }

    // The order of these members matters: `files` takes its paths from `root`, and `services`
    // points at `files`. They are also ready before the constructor body writes the images.
    platform::testsupport::TempDir root;
    platform::RootedFiles files{root.path(), root.file("bundle")};
    platform::ScopedServices services{platform::Services{nullptr, nullptr, nullptr, &files}};
};

TEST_F(LibraryBundleTest, ImagesComeFromTheGameFirstThenTheLibraryAsNamedOrAsPng) {
    EXPECT_EQ(QKUtils::frameworkBundle(), library());
    struct Case {
        const char* name;
        int side;  // 0: absent
    };
    // The name "tile" gives side 2, the game's tile.png, although the library has a tile.png of
    // side 3. The name "card" gives 5 from a file stored without an extension, and "gate_bg" gives
    // 4 only because ".png" is tried as well.
    const Case cases[] = {
        {"tile.png", 2}, {"tile", 2},    {"gate_bg", 4},     {"gate_bg.png", 4},
        {"card", 5},     {"missing", 0}, {"missing.png", 0},
    };
    for (const auto& c : cases) {
        const auto found = game::Bundle::bundleImageNamed(c.name);
        EXPECT_EQ(found.has_value(), c.side != 0) << c.name;
        if (found) {
            EXPECT_EQ(found->width, c.side) << c.name;
        }
    }
}

TEST_F(LibraryBundleTest, AMissingFontLeavesADebugLineOnlyWhenTheSwitchIsOn) {
    platform::testsupport::CapturedLog log;
    game::MivoSpriggle::registerCustomFontWithName("VAGRoundedStd-Black.otf");
    EXPECT_TRUE(log.lines.empty());
    game::QKDebug::setEnabled(true);
    game::MivoSpriggle::registerCustomFontWithName("VAGRoundedStd-Black.otf");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("MivoSpriggle.Native -> Failed to load font: ", 0), 0u)
        << log.lines[0];
}

}  // namespace
