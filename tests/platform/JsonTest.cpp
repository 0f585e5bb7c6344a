/*
 * Pins down the JSON wrapper in both directions: which texts parse, how deep they may nest, and
 * the exact bytes written back. A refusal shows as an empty result.
 */
#include "platform/json/Json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Json;

// The brackets balance, nested(3) being "[[[]]]", so only the depth can get such a text refused.
std::string nested(int depth) {
    return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}

TEST(JsonTest, ReadsAnyValueAndRefusesWhatIsNotJson) {
    struct Case {
        std::string text;
        bool parses;
    };
    const Case cases[] = {
        {R"({"a":1,"b":[true,null]})", true},
        {"\"bare text\"", true},
        {"42", true},
        {"null", true},
        {"", false},
        {"{\"a\":", false},
        {"{} trailing", false},
        {"\"\xff\xfe\"", false},  // not UTF-8
        {nested(platform::kJsonMaxDepth), true},
        {nested(platform::kJsonMaxDepth + 1), false},
        {nested(100000), false},  // refused, not a stack overflow
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::parseJson(c.text).has_value(), c.parses) << c.text.substr(0, 40);
    }
}

TEST(JsonTest, DepthCountsObjectsAndArraysAlike) {
    // Outer object, array and inner object make three levels; the number adds none.
    EXPECT_TRUE(platform::parseJson(R"({"a":[{"b":1}]})", 3));
    EXPECT_FALSE(platform::parseJson(R"({"a":[{"b":1}]})", 2));
}

TEST(JsonTest, WritesCompactlyInInsertionOrderAndSurvivesBadText) {
    Json value = {{"zebra", 1}, {"apple", "ä ✓"}, {"list", {1, 2}}};
    EXPECT_EQ(platform::writeJson(value), "{\"zebra\":1,\"apple\":\"ä ✓\",\"list\":[1,2]}");
    // The lone byte 0xFF is written as U+FFFD, EF BF BD in UTF-8.
    EXPECT_EQ(platform::writeJson(Json("a\xff")), "\"a\xEF\xBF\xBD\"");
    // Text is described bare, where writeJson puts quotes around it.
    EXPECT_EQ(platform::describeJson(Json("text")), "text");
    EXPECT_EQ(platform::describeJson(Json(3)), "3");
}

}  // namespace
