/*
 * Checks the device facts the game reports, by giving QKDeviceInfo a fixed source whose fields
 * each test sets directly. Values are read through the scoped services at the time of the call, so
 * a changed field shows up in the next answer. Many answers are compared as exact text, including
 * "true" and "false" and the "(null)" of a missing locale part. The last test installs services
 * with no source at all, to check the fallbacks.
 */
#include "game/MivoSpriggle/QKDeviceInfo.h"

#include <gtest/gtest.h>

#include "game/MivoSpriggle/QKDebug.h"
#include "platform/app/Services.h"
#include "platform/device/DeviceFacts.h"
#include "tests/platform/Support.h"

namespace {

using game::QKDeviceInfo;
using platform::Json;

class QKDeviceInfoTest : public ::testing::Test {
protected:
    // Declared before the services, which take its address while they are being built and must be
    // gone before it is.
    platform::FixedDeviceFacts facts;
    platform::ScopedServices services{[this] {
        platform::Services s;
        s.deviceFacts = &facts;
        return s;
    }()};
};

TEST_F(QKDeviceInfoTest, TheScreenIsMeasuredInPixelsShortSideFirstInEitherOrientation) {
    // Both displays have scale 2, so 320 by 568 points gives 640 by 1136 pixels. Turning the
    // display changes only the orientation text; the width stays the short side.
    for (auto [w, h, orientation] :
         {std::tuple{320.0, 568.0, "Portrait"}, std::tuple{568.0, 320.0, "Landscape"}}) {
        facts.display = platform::ScreenFacts{w, h, 2};
        EXPECT_FLOAT_EQ(QKDeviceInfo::qk_screenWidth(), 640);
        EXPECT_FLOAT_EQ(QKDeviceInfo::qk_screenHeight(), 1136);
        EXPECT_EQ(QKDeviceInfo::qk_screenOrientation(), orientation);
    }
    facts.display.reset();
    EXPECT_EQ(QKDeviceInfo::qk_screenOrientation(), "Unknown");
    EXPECT_FLOAT_EQ(QKDeviceInfo::qk_screenWidth(), 0);
}

TEST_F(QKDeviceInfoTest, FactsAreReadAfreshOnEveryCall) {
    facts.net = platform::NetworkFacts{true, platform::NetworkFacts::Connectivity::Full, false};
    EXPECT_EQ(QKDeviceInfo::qk_internetConnectionType(), "WIFI");
    // Only this flag changes; connectivity stays Full. The answer "none" therefore shows that
    // availability is looked at first.
    facts.net->available = false;
    EXPECT_EQ(QKDeviceInfo::qk_internetConnectionType(), "none");
    facts.camera = true;
    EXPECT_EQ(QKDeviceInfo::qk_deviceHasCamera(), "true");
    facts.camera = false;
    EXPECT_EQ(QKDeviceInfo::qk_deviceHasCamera(), "false");
}

TEST_F(QKDeviceInfoTest, LocalePartsLanguageAndTheLocaleText) {
    struct Case {
        const char* locale;
        std::optional<std::string> language, country;
        const char* localeText;
        const char* tag;
    };
    // The encoding after the dot and the modifier after "@" are cut off, so "de_AT.UTF-8@euro"
    // gives "de" and "AT". "C" and an empty locale count as having no language: the parts are
    // absent, the locale text shows "(null)" for each, and the language tag falls back to "en".
    const Case cases[] = {
        {"en_GB.UTF-8", "en", "GB", "en-GB", "en-GB"},
        {"de_AT.UTF-8@euro", "de", "AT", "de-AT", "de-AT"},
        {"fr", "fr", std::nullopt, "fr-(null)", "fr"},
        {"C.UTF-8", std::nullopt, std::nullopt, "(null)-(null)", "en"},
        {"", std::nullopt, std::nullopt, "(null)-(null)", "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        facts.locale = c.locale;
        facts.languages = {c.locale};
        EXPECT_EQ(QKDeviceInfo::languageCode(), c.language);
        EXPECT_EQ(QKDeviceInfo::countryCode(), c.country);
        EXPECT_EQ(QKDeviceInfo::qk_locale(), c.localeText);
        EXPECT_EQ(QKDeviceInfo::language(), c.tag);
    }
    // "C" is skipped, not answered with "en", because a usable language follows it in the list.
    facts.languages = {"C", "pt_BR"};
    EXPECT_EQ(QKDeviceInfo::language(), "pt-BR") << "the first real language";
}

TEST_F(QKDeviceInfoTest, IdentityVersionsAndTheSystem) {
    EXPECT_EQ(QKDeviceInfo::bundleId(), "com.mivoquilan.DressUp");
    // The URL scheme is the bundle id followed by "://".
    EXPECT_EQ(QKDeviceInfo::urlScheme(), "com.mivoquilan.DressUp://");
    EXPECT_EQ(QKDeviceInfo::bundleVersion(), "1.2");
    EXPECT_EQ(QKDeviceInfo::bundleVersionCode(), "12");
    EXPECT_EQ(QKDeviceInfo::appName(), "Dress Up");
    EXPECT_EQ(QKDeviceInfo::operatingSystem(), "Debian GNU/Linux");
    EXPECT_EQ(QKDeviceInfo::operatingSystemVersion(), "12");
    EXPECT_EQ(QKDeviceInfo::vendorId(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(QKDeviceInfo::qk_MivoSpriggleLibraryVersionString(), "2.0.1");
    // Without system facts the name falls back to "Linux" and the version to an empty string.
    facts.os.reset();
    EXPECT_EQ(QKDeviceInfo::operatingSystem(), "Linux");
    EXPECT_EQ(QKDeviceInfo::operatingSystemVersion(), "");
}

TEST_F(QKDeviceInfoTest, PlatformFeaturesAreFiveFlagTextsAndAnIPodCannotVibrate) {
    facts.accelerometer = true;
    facts.camera = true;
    // The comparison covers the whole object, so a missing, extra or renamed key fails, as does a
    // real boolean in place of the text.
    EXPECT_EQ(QKDeviceInfo::qk_platformFeatures(), (Json{{"accelerometer", "true"},
                                                         {"gyroscope", "false"},
                                                         {"location _service", "false"},
                                                         {"vibration", "true"},
                                                         {"has_camera", "true"}}));
    facts.model = "iPod touch";
    EXPECT_EQ(QKDeviceInfo::qk_deviceCanVibrate(), "false");
}

TEST_F(QKDeviceInfoTest, InstalledAppsFromTheMakersAppList) {
    // An app counts as installed only when its scheme is in both lists and is well formed. "sloth"
    // meets all of this, "lynx" is asked about but not handled, "notqueried" is handled but not
    // asked about, and "bad scheme" is in both lists but contains a space.
    facts.queried = {"sloth", "lynx", "bad scheme"};
    facts.handledSchemes = {"sloth", "bad scheme", "notqueried"};
    const std::string bad = QKDeviceInfo::kBadAppListAnswer;
    // Pins the length of the answer for bad lists, since the cases below compare against the
    // constant itself and would not notice a change in it.
    ASSERT_EQ(bad.size(), 48u);
    struct Case {
        const char* what;
        std::optional<std::string> appList;
        std::string answer;
    };
    // Answers are compared as text, so key order counts: "installed" comes after the id and the
    // name and before the scheme. Unknown keys such as "x" are dropped, and a scheme that is not
    // text is passed through as it came. In the last case five elements go in and only the one
    // with a bundle id comes out.
    const Case cases[] = {
        {"an empty list", "[]", "[]"},
        {"an object", R"({"bundle_id":"a"})", bad},
        {"a bare string", R"("apps")", bad},
        {"a bare number", "3", bad},
        {"text that is not JSON", "[{", bad},
        {"no text", std::nullopt, bad},
        {"an installed app with every field",
         R"([{"bundle_id":"b.sloth","name":"Sloth","url_scheme":"sloth","company_name":"M","x":1}])",
         R"([{"bundle_id":"b.sloth","name":"Sloth","installed":true,"url_scheme":"sloth","company_name":"M"}])"},
        {"a queried scheme nobody handles", R"([{"bundle_id":"b.lynx","url_scheme":"lynx"}])",
         R"([{"bundle_id":"b.lynx","installed":false,"url_scheme":"lynx"}])"},
        {"a handled scheme the game may not ask about",
         R"([{"bundle_id":"b.n","url_scheme":"notqueried"}])",
         R"([{"bundle_id":"b.n","installed":false,"url_scheme":"notqueried"}])"},
        {"a scheme that is not a scheme", R"([{"bundle_id":"b.bad","url_scheme":"bad scheme"}])",
         R"([{"bundle_id":"b.bad","installed":false,"url_scheme":"bad scheme"}])"},
        {"a scheme that is not text", R"([{"bundle_id":"b.num","url_scheme":5}])",
         R"([{"bundle_id":"b.num","installed":false,"url_scheme":5}])"},
        {"no scheme", R"([{"bundle_id":"b.none","name":"None"}])",
         R"([{"bundle_id":"b.none","name":"None","installed":false}])"},
        {"elements without a bundle id, and not objects, are dropped",
         R"([{"name":"x","url_scheme":"sloth"},3,"s",[],{"bundle_id":"k"}])",
         R"([{"bundle_id":"k","installed":false}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QKDeviceInfo::qk_getInstalledAppsWithUrlSchemesJSON(c.appList), c.answer);
    }
}

TEST_F(QKDeviceInfoTest, BadAppListsSayWhyInTheDebugLog) {
    platform::testsupport::CapturedLog log;
    game::QKDebug::setEnabled(true);
    // An object and unparsable text get the same answer from the call, so the log is the only
    // place where the two can be told apart.
    QKDeviceInfo::qk_getInstalledAppsWithUrlSchemesJSON(std::string("{}"));
    QKDeviceInfo::qk_getInstalledAppsWithUrlSchemesJSON(std::string("nope"));
    game::QKDebug::setEnabled(false);
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{
                  "MivoSpriggle.Native -> Received a dictionary, but expected a json array.",
                  "MivoSpriggle.Native -> Received string or invalid data"}));
}

// Uses no fixture, as the fixture would install a source. Some facts fall back to an empty string
// and others to no value, and callers can tell these apart.
TEST(QKDeviceInfoWithoutSourceTest, EveryFactIsAbsentEmptyOrFalse) {
    platform::ScopedServices none(platform::Services{});
    EXPECT_EQ(QKDeviceInfo::bundleId(), "");
    EXPECT_EQ(QKDeviceInfo::appName(), std::nullopt);
    EXPECT_EQ(QKDeviceInfo::vendorId(), std::nullopt);
    EXPECT_EQ(QKDeviceInfo::timeZone(), std::nullopt);
    EXPECT_EQ(QKDeviceInfo::qk_internetConnectionType(), "unknown");
    EXPECT_EQ(QKDeviceInfo::qk_deviceHasCamera(), "false");
    // With no source to ask, the list is still read and answered, but each app is reported as not
    // installed.
    EXPECT_EQ(QKDeviceInfo::qk_getInstalledAppsWithUrlSchemesJSON(
                  std::string(R"([{"bundle_id":"a","url_scheme":"a"}])")),
              R"([{"bundle_id":"a","installed":false,"url_scheme":"a"}])");
}

}  // namespace
