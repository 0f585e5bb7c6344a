/*
 * Checks which folders and bundle XdgFiles picks from its constructor arguments, the environment
 * and the user's XDG settings, and what its constructor logs and tidies up. main() points HOME and
 * the three XDG variables into one temporary folder and passes it to the tests through the home
 * pointer. The tests therefore share one folder and one environment, and a test that changes
 * either has to leave it fit for the others.
 */
#include "platform/files/linux/XdgFiles.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/app/Identity.h"
#include "tests/platform/Support.h"

namespace platform {
namespace {

using testsupport::TempDir;

// GLib reads the session's folders once per process, so main() points them at this folder
// before anything asks.
TempDir* home = nullptr;

TEST(XdgFiles, KeepsDocumentsAndCachesInTheApplicationsOwnFolders) {
    XdgFiles files("", "");
    std::string id = kApplicationId;
    EXPECT_EQ(files.documentsPath(), home->file("data/" + id + "/Documents"));
    EXPECT_EQ(files.cachesPath(), home->file("cache/" + id));
    EXPECT_EQ(files.documentsFile("wardrobe.json"),
              home->file("data/" + id + "/Documents/wardrobe.json"));
    // Folders appear when something is written, not before.
    EXPECT_FALSE(Files::exists(home->file("data")));
    EXPECT_FALSE(Files::exists(home->file("cache")));
}

// Where a parent finds the pictures: the configured pictures folder, else the XDG default,
// $HOME/Pictures; the game's own folder in either.
TEST(XdgFiles, PhotoAlbumIsInThePicturesFolderUnlessThatIsHome) {
    // Three of the four cases end here: the configured folder is home itself, there is no
    // configuration, or the configured path is relative.
    const std::string fallback = home->file(std::string("Pictures/") + kDisplayName);
    const struct {
        const char* label;
        const char* userDirs;  // null: no user-dirs.dirs
        std::string album;
    } cases[] = {
        {"pictures folder configured", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         home->file(std::string("Bilder/") + kDisplayName)},
        {"pictures folder is home", "XDG_PICTURES_DIR=\"$HOME/\"\n", fallback},
        {"nothing configured", nullptr, fallback},
        {"a relative path", "XDG_PICTURES_DIR=\"Bilder\"\n", fallback},
    };
    const std::string userDirsFile = home->file("config/user-dirs.dirs");
    for (const auto& c : cases) {
        // Each case starts without the file, so the one with no configuration doesn't inherit that
        // of the case before it.
        std::filesystem::remove(userDirsFile);
        if (c.userDirs != nullptr) {
            ASSERT_TRUE(
                Files::writeFileAtomically(userDirsFile, c.userDirs, std::strlen(c.userDirs)));
        }
        // GLib keeps the special folders it has read. Without this reload a later case would be
        // checked against the configuration of an earlier one.
        g_reload_user_special_dirs_cache();
        EXPECT_EQ(XdgFiles("", "").photoAlbumPath(), c.album) << c.label;
    }
}

TEST(XdgFiles, BundleComesFromOverrideThenEnvironmentThenBesideTheProgram) {
    // Only the first gets a bundle folder inside it, which decides whether the search stops beside
    // the program or goes on to the installed folder.
    TempDir withBundle, withoutBundle;
    ASSERT_TRUE(Files::makeFolders(withBundle.file("bundle")));
    const struct {
        const char* label;
        std::string bundleOverride;
        const char* environment;  // null: unset
        std::string executableDir;
        std::string expected;
    } cases[] = {
        {"override wins", "/from/option", "/from/env", withBundle.path(), "/from/option"},
        {"then the environment", "", "/from/env", withBundle.path(), "/from/env"},
        {"then beside the program", "", nullptr, withBundle.path(), withBundle.file("bundle")},
        {"empty environment is unset", "", "", withBundle.path(), withBundle.file("bundle")},
        {"then the installed one", "", nullptr, withoutBundle.path(), DRESSUP_INSTALLED_BUNDLE_DIR},
    };
    for (const auto& c : cases) {
        if (c.environment != nullptr) {
            setenv("DRESSUP_BUNDLE", c.environment, 1);
        } else {
            unsetenv("DRESSUP_BUNDLE");
        }
        EXPECT_EQ(XdgFiles(c.bundleOverride, c.executableDir).bundlePath(), c.expected) << c.label;
    }
}

TEST(XdgFiles, RelativeBaseFoldersAreIgnoredForTheDefaultsUnderHome) {
    const struct {
        const char* variable;
        // Each case calls its function twice, with the odd value and again after the old one is
        // restored, so the functions must read the environment on each call.
        std::string (*folder)();
        const char* underHome;
        const char* configured;  // null: unset
    } cases[] = {
        {"XDG_DATA_HOME", &XdgFiles::dataHome, ".local/share", "relative/data"},
        {"XDG_CONFIG_HOME", &XdgFiles::configHome, ".config", "./config"},
        {"XDG_CACHE_HOME", &XdgFiles::cacheHome, ".cache", nullptr},
        {"XDG_CACHE_HOME", &XdgFiles::cacheHome, ".cache", ""},
    };
    for (const auto& c : cases) {
        // main() has set all three variables, so getenv doesn't return null here, which
        // std::string couldn't take. The value is copied because the setenv and unsetenv calls
        // below may invalidate the pointer.
        const std::string kept = std::getenv(c.variable);
        if (c.configured != nullptr) {
            setenv(c.variable, c.configured, 1);
        } else {
            unsetenv(c.variable);
        }
        testsupport::CapturedLog log;
        EXPECT_EQ(c.folder(), home->file(c.underHome)) << c.variable;
        // Only a relative value is worth a log line. "./config" expects one, while an unset or
        // empty variable quietly means the default.
        const bool relative = c.configured != nullptr && *c.configured != '\0';
        EXPECT_EQ(log.lines.size(), relative ? 1u : 0u) << c.variable;
        setenv(c.variable, kept.c_str(), 1);
        EXPECT_EQ(c.folder(), kept) << "an absolute one is used";
    }
}

TEST(XdgFiles, ABundleWithoutContentIsSaidOnceWithWhereItLooked) {
    TempDir good, empty;
    ASSERT_TRUE(Files::writeFileAtomically(good.file("manifest.txt"), "a.png\n", 6));
    ASSERT_TRUE(Files::writeFileAtomically(empty.file("manifest.txt"), "", 0));
    unsetenv("DRESSUP_BUNDLE");
    // An empty manifest, a missing folder and a plain file in the folder's place must all be
    // reported in the same way.
    const struct {
        std::string bundle;
        const char* looked;  // null: a bundle with content, nothing said
    } cases[] = {
        {good.path(), nullptr},
        {empty.path(), "given with --bundle"},
        {good.file("missing"), "given with --bundle"},
        {good.file("manifest.txt"), "given with --bundle"},
    };
    for (const auto& c : cases) {
        // Has to exist before the XdgFiles object, because the constructor is what looks at the
        // bundle and logs.
        testsupport::CapturedLog log;
        XdgFiles files(c.bundle, "");
        if (c.looked == nullptr) {
            EXPECT_TRUE(log.lines.empty()) << c.bundle;
            continue;
        }
        ASSERT_EQ(log.lines.size(), 1u) << c.bundle;
        EXPECT_NE(log.lines[0].find(c.bundle), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(c.looked), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find("no content"), std::string::npos) << log.lines[0];
    }
    testsupport::CapturedLog log;
    // good has a manifest but no bundle folder inside it, so the search goes past it to the
    // installed folder, and the message must name both places. This relies on the installed folder
    // having no content where the tests run.
    XdgFiles fallback("", good.path());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(DRESSUP_INSTALLED_BUNDLE_DIR), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find(good.file("bundle")), std::string::npos) << log.lines[0];
}

// Saves killed before their rename leave NAME.tmp-XXXXXX beside NAME: the queue of usage
// events in the data folder, pictures and designs in the documents folder. A start removes
// those a minute old; younger ones may be a save under way.
TEST(XdgFiles, TemporaryFilesOfKilledSavesAreRemovedAtTheStart) {
    const std::string data = home->file("data/" + std::string(kApplicationId));
    const std::string stale[] = {data + "/analytics-queue.jsonl.tmp-a1B2c3",
                                 data + "/Documents/latest_photo_pattern.png.tmp-Zz9y8X"};
    // The first name has the right form but its file stays fresh. The second is made old below,
    // but its suffix "toolong" has seven characters where a temporary's has six, so its age must
    // not matter.
    const std::string kept[] = {data + "/Documents/design.png.tmp-q1w2e3",
                                data + "/Documents/notes.tmp-toolong"};
    for (const auto* group : {&stale, &kept}) {
        for (const std::string& file : *group)
            ASSERT_TRUE(Files::writeFileAtomically(file, "x", 1));
    }
    // Ten minutes back, well past the one-minute limit, for both the access and the modification
    // time.
    const struct timespec aWhileAgo[2] = {{time(nullptr) - 600, 0}, {time(nullptr) - 600, 0}};
    for (const std::string& file : stale) {
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), aWhileAgo, 0), 0);
    }
    ASSERT_EQ(::utimensat(AT_FDCWD, kept[1].c_str(), aWhileAgo, 0), 0);
    {
        testsupport::CapturedLog log;
        XdgFiles files("", "");
        int removed = 0;
        // Counts only the lines about removals, since the constructor may log other things too,
        // such as a bundle without content.
        for (const auto& line : log.lines) removed += line.find("Removed") != std::string::npos;
        EXPECT_EQ(removed, 2);
    }
    for (const std::string& file : stale) EXPECT_FALSE(Files::exists(file)) << file;
    for (const std::string& file : kept) EXPECT_TRUE(Files::exists(file)) << file;
    // The first test expects no data folder, so this one must not leave its own behind, for
    // instance when the tests are repeated or shuffled.
    std::filesystem::remove_all(home->file("data"));
}

}  // namespace
}  // namespace platform

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    platform::testsupport::TempDir home;
    // The last argument, 1, replaces values the session already has. Without it, folders could
    // resolve to those of the user running the tests.
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", home.file("data").c_str(), 1);
    setenv("XDG_CACHE_HOME", home.file("cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.file("config").c_str(), 1);
    platform::home = &home;
    return RUN_ALL_TESTS();
}
