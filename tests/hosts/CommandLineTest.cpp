/*
 * Checks CommandLine::parse, which takes the arguments without a program name and gives back a
 * filled result, or nothing plus an error text. One test reads a long option list and then the
 * defaults of an empty one; the other feeds ten malformed lists, each of which must be refused
 * with a message.
 */
#include <gtest/gtest.h>

#include "hosts/common/CommandLine.h"

namespace {

using hosts::CommandLine;

TEST(CommandLineTest, ReadsProfilesAndHeadlessOptions) {
    std::string error;
    auto cl = CommandLine::parse(
        {"--headless", "--device", "tablet", "--scale", "1", "--seed", "42", "--frames", "5",
         "--script", "s.txt", "--screenshot-dir", "shots", "--monkey", "300"},
        error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->headless);
    EXPECT_EQ(cl->profile.widthPixels(), 768);
    EXPECT_EQ(cl->profile.heightPixels(), 1024);
    EXPECT_TRUE(cl->profile.isTablet);
    EXPECT_EQ(cl->seed, 42u);
    EXPECT_EQ(cl->frames, 5);
    EXPECT_EQ(cl->script, "s.txt");
    EXPECT_EQ(cl->screenshotDir, "shots");
    EXPECT_EQ(cl->monkey, 300);

    auto defaults = CommandLine::parse({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->profile.name, "phone");
    EXPECT_EQ(defaults->profile.widthPixels(), 640);
    EXPECT_EQ(defaults->profile.heightPixels(), 960);
}

TEST(CommandLineTest, RefusesWhatItDoesNotKnow) {
    const std::vector<std::vector<std::string>> bad = {
        {"--device", "watch"}, {"--scale", "3"},     {"--scale", "two"}, {"--frames", "-1"},
        {"--seed", "x"},       {"--bogus"},          {"--script"},       {"--device"},
        {"--monkey", "-5"},    {"--monkey", "many"},
    };
    for (const auto& args : bad) {
        // A fresh string for each case, so that text left by an earlier refusal cannot satisfy the
        // check for a message.
        std::string error;
        EXPECT_FALSE(CommandLine::parse(args, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

}  // namespace
