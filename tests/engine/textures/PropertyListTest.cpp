/*
 * Parses small XML property lists from memory and checks the values, the types and the refusals.
 * Accepted input is walked through get() and array(); refused input must give no list and leave a
 * reason in the caller's string.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/textures/formats/PropertyList.h"

namespace {

using engine::PropertyList;

// Passes the text as bytes with an explicit length and leaves the reason to the caller, who prints
// it or checks that it was filled.
std::optional<PropertyList> parse(const std::string& text, std::string& reason) {
    return PropertyList::parse(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                               reason);
}

TEST(PropertyListTest, ReadsEveryValueType) {
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>yes</key><true/>
  <key>negative</key><integer>-3</integer>
  <key>real</key><real>0.25</real>
  <key>text</key><string>{1, 2}</string>
  <key>list</key><array><integer>1</integer><string>two</string></array>
  <key>inner</key><dict><key>k</key><false/></dict>
  <key>blob</key><data>AAE=</data>
</dict></plist>)";
    std::string reason;
    auto root = parse(xml, reason);
    ASSERT_TRUE(root) << reason;
    ASSERT_TRUE(root->isDictionary());
    EXPECT_TRUE(root->get("yes")->boolean());
    EXPECT_EQ(root->get("negative")->number(), -3);
    EXPECT_EQ(root->get("negative")->type(), PropertyList::Type::Integer);
    EXPECT_EQ(root->get("real")->number(), 0.25);
    EXPECT_EQ(root->get("text")->string(), "{1, 2}");
    ASSERT_EQ(root->get("list")->array().size(), 2u);
    EXPECT_EQ(root->get("list")->array()[1].string(), "two");
    EXPECT_FALSE(root->get("inner")->get("k")->boolean());
    EXPECT_EQ(root->get("blob")->type(), PropertyList::Type::Data);
    // get() answers null both for an unknown key and on a value that is no dictionary. The chained
    // calls above therefore rely on their keys being present.
    EXPECT_EQ(root->get("missing"), nullptr);
    EXPECT_EQ(root->get("text")->get("x"), nullptr) << "a string has no keys";
}

TEST(PropertyListTest, RefusesWhatIsNoPropertyListOrNestsTooDeep) {
    std::string reason;
    EXPECT_FALSE(parse("not a list", reason));
    EXPECT_FALSE(reason.empty());
    std::string deep = "<plist version=\"1.0\">";
    // The 40 arrays are opened and closed in balance, so the depth is what is wrong with this
    // text, not its syntax.
    for (int i = 0; i < 40; ++i) deep += "<array>";
    for (int i = 0; i < 40; ++i) deep += "</array>";
    deep += "</plist>";
    // The first refusal left its message here; without clearing it the last check on the reason
    // would pass on old text.
    reason.clear();
    EXPECT_FALSE(parse(deep, reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(PropertyList::readFile("/nonexistent/Characters.plist", reason));
}

}  // namespace
