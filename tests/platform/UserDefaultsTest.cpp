/*
 * Checks the rules that hold for defaults wherever they are kept, using the store in memory: how a
 * value of one kind reads as another, what a missing key gives, and how registered and stored
 * values rank. A read looks for a stored value first, then a registered one, and ends with the
 * empty value of the kind asked for.
 */
#include "platform/defaults/UserDefaults.h"

#include <gtest/gtest.h>

#include "tests/platform/Support.h"

namespace platform {
namespace {

Data bytes(const std::string& text) {
    return Data(text.begin(), text.end());
}

// One stored value and the answers that the four readers must give for it.
struct ConversionCase {
    const char* label;
    DefaultsValue stored;
    bool asBool;
    std::int64_t asInteger;
    std::string asString;
    Data asData;
};

TEST(UserDefaults, ConvertsBetweenKinds) {
    // A string gives its leading number, or 0 without one: "12abc" reads as 12, while "YES" is
    // true and still 0. Bools and integers have a text form but no data, and data reads as false,
    // 0 and an empty string.
    const ConversionCase cases[] = {
        {"bool true", true, true, 1, "1", {}},
        {"bool false", false, false, 0, "0", {}},
        {"integer zero", std::int64_t{0}, false, 0, "0", {}},
        {"integer", std::int64_t{42}, true, 42, "42", {}},
        {"negative integer", std::int64_t{-7}, true, -7, "-7", {}},
        {"YES", std::string("YES"), true, 0, "YES", bytes("YES")},
        {"yes", std::string("yes"), true, 0, "yes", bytes("yes")},
        {"true", std::string("true"), true, 0, "true", bytes("true")},
        {"TRUE", std::string("TRUE"), true, 0, "TRUE", bytes("TRUE")},
        {"one", std::string("1"), true, 1, "1", bytes("1")},
        {"integer with tail", std::string("12abc"), true, 12, "12abc", bytes("12abc")},
        {"negative string", std::string("-3"), true, -3, "-3", bytes("-3")},
        {"zero string", std::string("0"), false, 0, "0", bytes("0")},
        {"no", std::string("no"), false, 0, "no", bytes("no")},
        {"empty string", std::string(), false, 0, "", {}},
        {"data", Data{0, 1, 2}, false, 0, "", Data{0, 1, 2}},
        {"empty data", Data{}, false, 0, "", {}},
    };
    for (const ConversionCase& c : cases) {
        // All cases use the key "k", so each needs a store of its own.
        MemoryUserDefaults defaults;
        testsupport::setValue(defaults, "k", c.stored);
        EXPECT_EQ(defaults.boolForKey("k"), c.asBool) << c.label;
        EXPECT_EQ(defaults.integerForKey("k"), c.asInteger) << c.label;
        EXPECT_EQ(defaults.stringForKey("k"), c.asString) << c.label;
        EXPECT_EQ(defaults.dataForKey("k"), c.asData) << c.label;
    }
}

TEST(UserDefaults, UnknownKeyReadsAsEmpty) {
    MemoryUserDefaults defaults;
    EXPECT_FALSE(defaults.boolForKey("missing"));
    EXPECT_EQ(defaults.integerForKey("missing"), 0);
    EXPECT_EQ(defaults.stringForKey("missing"), "");
    EXPECT_TRUE(defaults.dataForKey("missing").empty());
    // This is what tells a missing key from a stored 0, false or empty string, which read the
    // same.
    EXPECT_FALSE(defaults.hasStoredValue("missing"));
}

TEST(UserDefaults, RegisteredDefaultsAnswerUntilAValueIsStored) {
    MemoryUserDefaults defaults;
    defaults.registerDefaults({{"volume", std::int64_t{5}}, {"music", true}});
    // Replaces the 5 for volume only; music from the first call stays registered.
    defaults.registerDefaults({{"volume", std::int64_t{6}}});  // later registrations win
    EXPECT_EQ(defaults.integerForKey("volume"), 6);
    EXPECT_TRUE(defaults.boolForKey("music"));
    EXPECT_FALSE(defaults.hasStoredValue("volume"));

    defaults.setInteger("volume", 2);
    // A stored false counts as a value and hides the registered true.
    defaults.setBool("music", false);
    EXPECT_EQ(defaults.integerForKey("volume"), 2);
    EXPECT_FALSE(defaults.boolForKey("music"));

    // Removal uncovers the registered 6 again, while the stored value for music is left alone.
    defaults.removeObject("volume");
    EXPECT_EQ(defaults.integerForKey("volume"), 6);
    EXPECT_FALSE(defaults.hasStoredValue("volume"));
    EXPECT_FALSE(defaults.boolForKey("music"));
}

}  // namespace
}  // namespace platform
