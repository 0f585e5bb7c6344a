/*
 * Checks that numbers in property lists and sprite sheets read the same whatever decimal separator
 * the process locale uses. Each test runs once per locale in kLocales; the fixture switches the
 * whole process to it and skips if it is not installed. The first test compares literal XML with
 * known values, the second reads the lists of a real bundle twice, under the test's locale and
 * under "C", and compares every number.
 */
#include <gtest/gtest.h>
#include <locale.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/textures/formats/PropertyList.h"
#include "engine/textures/formats/SpriteSheetReader.h"

namespace {

namespace fs = std::filesystem;
using engine::PropertyList;

// Decimal-comma locales, set for the whole process as GTK sets the player's own. scripts/setup
// generates them.
const char* const kLocales[] = {"de_DE.UTF-8", "tr_TR.UTF-8"};

// Switches the process locale for the length of a scope and puts the former one back at the end.
// Scopes may nest, as long as they end in reverse order: the "C" scope in the bundle test returns
// to the locale set by the fixture.
class ProcessLocale {
public:
    explicit ProcessLocale(const char* name) {
        // A null name only asks for the current locale. The answer is copied because the next
        // setlocale call may overwrite the string it points to.
        saved_ = setlocale(LC_ALL, nullptr);
        // On failure setlocale returns null and changes nothing, so the destructor then restores
        // what is already in force.
        ok_ = setlocale(LC_ALL, name) != nullptr;
    }
    ~ProcessLocale() { setlocale(LC_ALL, saved_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::string saved_;
    bool ok_ = false;
};

std::optional<PropertyList> parse(const std::string& text) {
    std::string reason;
    return PropertyList::parse(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                               reason);
}

// Every number in the list, in order, with the path that leads to it.
void numbers(const PropertyList& value, const std::string& at,
             std::vector<std::pair<std::string, double>>& out) {
    if (value.isNumber()) out.emplace_back(at, value.number());
    for (std::size_t i = 0; i < value.array().size(); ++i) {
        numbers(value.array()[i], at + "/" + std::to_string(i), out);
    }
    for (const auto& [key, item] : value.dictionary()) numbers(item, at + "/" + key, out);
}

class NumericLocaleTest : public ::testing::TestWithParam<const char*> {
protected:
    // The locale is held by a member, so it is restored when the fixture is destroyed, also after
    // a skip or a failed ASSERT that leaves the test early.
    void SetUp() override {
        locale_ = std::make_unique<ProcessLocale>(GetParam());
        if (!locale_->ok()) {
            GTEST_SKIP() << GetParam() << " is not generated here (scripts/setup generates it)";
        }
    }
    std::unique_ptr<ProcessLocale> locale_;
};

// A conversion that follows the locale would stop at the point, reading -4.5 as -4 and 0.9 as 0.
// The exponent form 2.5e-3 is covered too.
TEST_P(NumericLocaleTest, RealsAndGeometryReadAsUnderC) {
    const auto list =
        parse(R"(<plist version="1.0"><dict><key>delay</key><real>0.90000000000000002</real>)"
              R"(<key>x</key><real>-4.5</real><key>small</key><real>2.5e-3</real></dict></plist>)");
    ASSERT_TRUE(list);
    EXPECT_DOUBLE_EQ(list->get("delay")->number(), 0.9);
    EXPECT_DOUBLE_EQ(list->get("x")->number(), -4.5);
    EXPECT_DOUBLE_EQ(list->get("small")->number(), 0.0025);

    const std::string sheet =
        R"(<plist version="1.0"><dict><key>frames</key><dict><key>a.png</key><dict>)"
        R"(<key>x</key><real>1.5</real><key>y</key><real>2</real>)"
        R"(<key>width</key><real>10.25</real><key>height</key><real>4</real>)"
        R"(<key>offsetX</key><real>-0.5</real><key>offsetY</key><real>0</real>)"
        R"(<key>originalWidth</key><real>11</real><key>originalHeight</key><real>4</real>)"
        R"(</dict></dict></dict></plist>)";
    std::string reason;
    const auto frames = engine::SpriteSheetReader::parse(
        reinterpret_cast<const std::uint8_t*>(sheet.data()), sheet.size(), reason);
    ASSERT_TRUE(frames) << reason;
    ASSERT_EQ(frames->frames.size(), 1u);
    // Fractions are used here on purpose for the comparison: 1.5, 10.25 and -0.5 are exact in a
    // float, so plain equality holds.
    EXPECT_EQ(frames->frames[0].rect, engine::Rect(1.5f, 2, 10.25f, 4));
    EXPECT_EQ(frames->frames[0].offset, engine::Vec2(-0.5f, 0));
}

// The bundle's own lists: every number the same as under the C locale.
TEST_P(NumericLocaleTest, EveryBundleListReadsAsUnderC) {
    const char* bundle = std::getenv("DRESSUP_BUNDLE");
    if (!bundle) GTEST_SKIP() << "DRESSUP_BUNDLE is not set";
    std::size_t lists = 0;
    for (const auto& entry : fs::directory_iterator(bundle)) {
        if (entry.path().extension() != ".plist") continue;
        std::string reason;
        auto local = PropertyList::readFile(entry.path(), reason);
        ASSERT_TRUE(local) << entry.path() << ": " << reason;
        std::vector<std::pair<std::string, double>> seen, expected;
        numbers(*local, "", seen);
        {
            // Only the second read runs under "C"; the closing brace brings the test's locale back
            // before the next file.
            ProcessLocale c("C");
            auto classic = PropertyList::readFile(entry.path(), reason);
            ASSERT_TRUE(classic) << entry.path() << ": " << reason;
            numbers(*classic, "", expected);
        }
        // Paths are compared along with values, so a number that is missing or sits under another
        // key fails too. The doubles must match exactly, without tolerance.
        ASSERT_EQ(seen, expected) << entry.path();
        ++lists;
    }
    // A folder without lists would otherwise pass unnoticed.
    EXPECT_GT(lists, 0u);
}

// Test names may hold only letters, digits and underscores, so "de_DE.UTF-8" is cut to "de".
// Locales added to kLocales need different first two letters, or the names clash.
INSTANTIATE_TEST_SUITE_P(Locales, NumericLocaleTest, ::testing::ValuesIn(kLocales),
                         [](const auto& info) { return std::string(info.param).substr(0, 2); });

}  // namespace
