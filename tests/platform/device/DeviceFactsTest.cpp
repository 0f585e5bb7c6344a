/*
 * Checks the facts the program tells about the device it runs on. The first tests feed tables of
 * inputs to free functions that turn network state, locale names, os-release text and URL schemes
 * into values. The last one builds a LinuxDeviceFacts from its own options, with a temporary
 * os-release file and callbacks, and sets locale variables in the real environment, so it must put
 * LC_ALL back when done.
 */
#include "platform/device/DeviceFacts.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "platform/device/linux/LinuxDeviceFacts.h"
#include "tests/platform/Support.h"

namespace {

using platform::NetworkFacts;
using Connectivity = platform::NetworkFacts::Connectivity;

TEST(DeviceFactsTest, ConnectionTypeFromTheNetworkMonitor) {
    struct Case {
        std::optional<NetworkFacts> network;
        const char* type;
    };
    // Connectivity decides before the last flag does: Portal gives "none" with the flag either
    // way, while Limited and Full give "WIFI" or, with the flag set, "WWAN". No network facts at
    // all is "unknown", which is kept apart from "none".
    const Case cases[] = {
        {std::nullopt, "unknown"},
        {NetworkFacts{false, Connectivity::Full, false}, "none"},
        {NetworkFacts{true, Connectivity::Local, false}, "none"},
        {NetworkFacts{true, Connectivity::Portal, false}, "none"},
        {NetworkFacts{true, Connectivity::Portal, true}, "none"},
        {NetworkFacts{true, Connectivity::Limited, false}, "WIFI"},
        {NetworkFacts{true, Connectivity::Full, false}, "WIFI"},
        {NetworkFacts{true, Connectivity::Full, true}, "WWAN"},
        {NetworkFacts{true, Connectivity::Limited, true}, "WWAN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::connectionTypeName(c.network), c.type)
            << (c.network ? int(c.network->connectivity) : -1);
    }
}

TEST(DeviceFactsTest, LocaleNamesInTheirParts) {
    struct Case {
        const char* name;
        std::optional<std::string> language, country;
    };
    // The codeset after the dot and the modifier after the at sign are dropped. "C" and "POSIX"
    // name no language, with or without a codeset. A malformed country costs only the country, so
    // "en_G/B" still gives "en", whereas a malformed language leaves both parts empty.
    const Case cases[] = {
        {"en_GB.UTF-8", "en", "GB"},
        {"de_AT@euro", "de", "AT"},
        {"sr_RS@latin", "sr", "RS"},
        {"fr", "fr", std::nullopt},
        {"C", {}, {}},
        {"POSIX", {}, {}},
        {"C.UTF-8", {}, {}},
        {"", {}, {}},
        {"../../etc", {}, {}},
        {"en_G/B", "en", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parts = platform::parseLocaleName(c.name);
        EXPECT_EQ(parts.language, c.language);
        EXPECT_EQ(parts.country, c.country);
    }
}

TEST(DeviceFactsTest, OsReleaseNameAndVersion) {
    // PRETTY_NAME comes first on purpose for the check: a search for "NAME=" anywhere in the text
    // would pick the wrong value. The sample also covers a comment line, escaped quotes inside
    // double quotes, and a value in single quotes.
    const auto release = platform::parseOsRelease(
        "# comment\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian "
        "\\\"GNU\\\"/Linux\"\nVERSION_ID='12'\nID=debian\n");
    EXPECT_EQ(release.name, "Debian \"GNU\"/Linux");
    EXPECT_EQ(release.version, "12");
    const auto bare = platform::parseOsRelease("NAME=Arch\n");
    EXPECT_EQ(bare.name, "Arch");
    EXPECT_EQ(bare.version, "");
    // A line without an equals sign, an empty line and one without a key are passed over, leaving
    // the name empty.
    EXPECT_EQ(platform::parseOsRelease("garbage\n\n=").name, "");
}

TEST(DeviceFactsTest, UrlSchemesByTheStandardsGrammar) {
    // "x-dress.up+2" uses each kind of character allowed after the first letter but an upper-case
    // one, which "HTTPS" covers. The bad ones below start with a digit or a dash, or hold a
    // character outside that set.
    for (const char* good : {"sloth", "a", "x-dress.up+2", "HTTPS"}) {
        EXPECT_TRUE(platform::isValidUrlScheme(good)) << good;
    }
    for (const char* bad : {"", "2do", "-x", "bad scheme", "a:b", "a/b", "sloth://", "é"}) {
        EXPECT_FALSE(platform::isValidUrlScheme(bad)) << bad;
    }
}

TEST(LinuxDeviceFactsTest, ReadsTheEnvironmentOsReleaseAndItsOwnOptions) {
    platform::testsupport::TempDir folder;
    { std::ofstream(folder.file("os-release")) << "NAME=\"Test OS\"\nVERSION_ID=\"7.1\"\n"; }
    int screens = 0;
    // Of the two os-release paths at the end the first does not exist, so reading has to go on to
    // the second. The screen callback counts its calls.
    platform::LinuxDeviceFacts facts({"1.0",
                                      "1.0.3",
                                      [&]() -> std::optional<platform::ScreenFacts> {
                                          ++screens;
                                          return platform::ScreenFacts{320, 480, 2};
                                      },
                                      [] { return std::string("abc"); },
                                      {"sloth"},
                                      {folder.file("missing"), folder.file("os-release")}});
    EXPECT_EQ(facts.bundleId(), "com.mivoquilan.DressUp");
    EXPECT_EQ(facts.osRelease(), "NAME=\"Test OS\"\nVERSION_ID=\"7.1\"\n");
    EXPECT_EQ(facts.installId(), "abc");
    facts.screen();
    facts.screen();
    EXPECT_EQ(screens, 2) << "read afresh on each call";

    const char* saved = std::getenv("LC_ALL");
    // Copied at once, because the setenv() below may invalidate the pointer getenv() returned.
    const std::string keep = saved ? saved : "";
    setenv("LC_ALL", "pt_BR.UTF-8", 1);
    setenv("LANGUAGE", "pt_BR:en", 1);
    EXPECT_EQ(facts.localeName(), "pt_BR.UTF-8");
    // LANGUAGE is split at its colons and comes first, then the full locale name is added:
    // "pt_BR:en" with "pt_BR.UTF-8" makes three entries.
    EXPECT_EQ(facts.preferredLanguages(), (std::vector<std::string>{"pt_BR", "en", "pt_BR.UTF-8"}));
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(facts.preferredLanguages(), (std::vector<std::string>{"C"}))
        << "LANGUAGE counts only beside a real locale";
    unsetenv("LANGUAGE");
    // A variable that was unset is unset again, not left as an empty string, which would be a
    // different state.
    if (saved) {
        setenv("LC_ALL", keep.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }

    EXPECT_FALSE(facts.handlesUrlScheme("x-no-such-scheme-anywhere"));
    // Commas and spaces both separate, and runs of them produce no empty entries: " a, b ,,c d"
    // gives four schemes.
    EXPECT_EQ(platform::LinuxDeviceFacts::splitSchemes(" a, b ,,c d"),
              (std::vector<std::string>{"a", "b", "c", "d"}));
}

}  // namespace
