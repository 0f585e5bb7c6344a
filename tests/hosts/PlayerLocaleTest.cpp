/*
 * Checks that adopting the player's locale changes the language of messages but not the form of
 * numbers. Each case sets LC_ALL in the environment, starts from the C locale and puts both back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/common/PlayerLocale.h"

namespace {

// A player in a decimal-comma locale: the hosts take the locale for words and keep numbers in C.
class PlayerLocaleTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // Copied at once, since a later setlocale call may overwrite the string it returned.
        saved_ = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, GetParam())) {
            GTEST_SKIP() << GetParam() << " is not generated here (scripts/setup generates it)";
        }
        // The call above only probed for the locale; going back to C leaves the adopting to the
        // hosts' own function.
        std::setlocale(LC_ALL, "C");
        const char* old = std::getenv("LC_ALL");
        if (old) savedEnv_ = old;
        hadEnv_ = old != nullptr;
        setenv("LC_ALL", GetParam(), 1);
    }
    void TearDown() override {
        if (hadEnv_) {
            setenv("LC_ALL", savedEnv_.c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
        std::setlocale(LC_ALL, saved_.c_str());
    }

    std::string saved_, savedEnv_;
    bool hadEnv_ = false;
};

TEST_P(PlayerLocaleTest, TakesThePlayersLocaleButReadsAndWritesNumbersAsC) {
    hosts::adoptPlayerLocale();
    EXPECT_STREQ(std::setlocale(LC_MESSAGES, nullptr), GetParam());
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    // Under a decimal comma strtod would stop at the point and give 0, and snprintf would write
    // 160,5.
    EXPECT_EQ(std::strtod("0.90000000000000002", nullptr), 0.9);
    EXPECT_EQ(std::strtod("-4.5", nullptr), -4.5);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", 160.5);
    EXPECT_STREQ(text, "160.5");
}

INSTANTIATE_TEST_SUITE_P(Locales, PlayerLocaleTest, ::testing::Values("de_DE.UTF-8", "tr_TR.UTF-8"),
                         [](const auto& info) { return std::string(info.param).substr(0, 2); });

}  // namespace
