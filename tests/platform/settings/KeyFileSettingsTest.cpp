/*
 * Checks how settings are layered from a bundled key file, a user's key file and environment
 * variables, with the later layer winning. The fixture puts both files in a temporary folder, and
 * a test rewrites the ones it needs before it builds a KeyFileSettings and asks it for values.
 * Files that cannot be used are told apart by the log: an absent one is silent, a broken or
 * refused one gives a single line with its path.
 */
#include "platform/settings/linux/KeyFileSettings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/platform/Support.h"

namespace {

using platform::KeyFileSettings;
using platform::testsupport::CapturedLog;
using platform::testsupport::TempDir;

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// Sets an environment variable for the test's lifetime.
class ScopedEnv {
public:
    // Only the pointer is kept, so the name must outlive this object, as a string literal does.
    // The destructor unsets the variable and does not bring back an earlier value.
    ScopedEnv(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
    ~ScopedEnv() { unsetenv(name_); }

private:
    const char* name_;
};

class KeyFileSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A variable left over from the shell would outrank both files.
        unsetenv("DRESSUP_HOST");
        unsetenv("DRESSUP_TOKEN");
        unsetenv("DRESSUP_AGE_RANGE");
        // The keys are present but empty, so a test that writes only the user file gets an empty
        // string from this layer.
        writeText(bundle(), "[settings]\ntoken=\nhost=\nage_range=\n");
    }
    std::string bundle() const { return dir.file("bundle.ini"); }
    std::string user() const { return dir.file("user.ini"); }

    TempDir dir;
};

TEST_F(KeyFileSettingsTest, EachLayerOverridesTheOneBefore) {
    writeText(bundle(), "[settings]\ntoken=\nhost=bundle.example\nage_range=5-9\n");
    writeText(user(), "[settings]\ntoken=from-user\nhost=user.example\n");
    ScopedEnv env("DRESSUP_HOST", "env.example");
    KeyFileSettings settings(bundle(), user());

    EXPECT_EQ(settings.value("age_range"), "5-9") << "only the bundle has it";
    EXPECT_EQ(settings.value("token"), "from-user");
    EXPECT_EQ(settings.value("host"), "env.example");
    EXPECT_EQ(settings.value("unknown"), "");
}

TEST_F(KeyFileSettingsTest, AnEmptyEnvironmentVariableSwitchesASettingOff) {
    writeText(user(), "[settings]\ntoken=from-user\n");
    // Set but empty differs from unset: it still hides the user file's token.
    ScopedEnv env("DRESSUP_TOKEN", "");
    EXPECT_EQ(KeyFileSettings(bundle(), user()).value("token"), "");
}

TEST_F(KeyFileSettingsTest, MissingFilesAddNothingAndBrokenOnesAreSkippedWithALine) {
    {
        CapturedLog log;
        KeyFileSettings settings(dir.file("none.ini"), dir.file("none-either.ini"));
        EXPECT_EQ(settings.value("token"), "");
        EXPECT_TRUE(log.lines.empty());
    }
    writeText(bundle(), "[settings]\ntoken=from-bundle\n");
    writeText(user(), "this is not a key file\n[[[\n");
    CapturedLog log;
    KeyFileSettings settings(bundle(), user());
    EXPECT_EQ(settings.value("token"), "from-bundle");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(user()), std::string::npos) << log.lines[0];
}

TEST_F(KeyFileSettingsTest, APipeOrAHugeUserFileIsRefusedWithoutWaitingOrReadingIt) {
    writeText(bundle(), "[settings]\ntoken=from-bundle\n");
    // Opening a pipe that has no writer would normally block.
    ASSERT_EQ(::mkfifo(user().c_str(), 0600), 0);
    const std::string huge = dir.file("huge.ini");
    // 2 << 20 is 2097152 characters, and the text is otherwise a well-formed key file, so its size
    // alone must get it refused.
    writeText(huge, "[settings]\ntoken=" + std::string(2 << 20, 'x') + "\n");
    for (const std::string& file : {user(), huge}) {
        CapturedLog log;
        KeyFileSettings settings(bundle(), file);
        EXPECT_EQ(settings.value("token"), "from-bundle") << file;
        ASSERT_EQ(log.lines.size(), 1u) << file;
        EXPECT_NE(log.lines[0].find(file), std::string::npos) << log.lines[0];
    }
}

TEST_F(KeyFileSettingsTest, KeysInOtherGroupsAreNotSettings) {
    writeText(user(), "[other]\ntoken=elsewhere\n");
    EXPECT_EQ(KeyFileSettings(bundle(), user()).value("token"), "");
}

TEST(KeyFileSettingsNameTest, EnvironmentNamesAreTheKeyInCapitals) {
    const std::pair<const char*, const char*> cases[] = {
        {"attribution_app_token", "DRESSUP_ATTRIBUTION_APP_TOKEN"},
        {"promo.host", "DRESSUP_PROMO_HOST"},
        {"a-b9", "DRESSUP_A_B9"},
    };
    // Letters become capitals, dots and dashes become underscores, and digits stay: "a-b9" gives
    // A_B9 behind the DRESSUP_ prefix.
    for (const auto& [key, name] : cases) EXPECT_EQ(KeyFileSettings::environmentName(key), name);
}

}  // namespace
