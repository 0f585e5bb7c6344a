#include "platform/files/linux/XdgFiles.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/app/Identity.h"
#include "tests/platform/Support.h"

namespace platform {
namespace {

using testsupport::TempFolder;

// GLib reads the session's folders once per process, so main() points them at this folder
// before anything asks.
TempFolder* home = nullptr;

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

TEST(XdgFiles, PhotoAlbumIsInThePicturesFolderUnlessThatIsHome) {
    const std::string fallback = home->file(std::string("data/") + kApplicationId + "/Pictures");
    const struct {
        const char* label;
        const char* userDirs;  // null: no user-dirs.dirs
        std::string album;
    } cases[] = {
        {"pictures folder configured", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         home->file(std::string("Bilder/") + kDisplayName)},
        {"pictures folder is home", "XDG_PICTURES_DIR=\"$HOME/\"\n", fallback},
        {"nothing configured", nullptr, fallback},
    };
    const std::string userDirsFile = home->file("config/user-dirs.dirs");
    for (const auto& c : cases) {
        std::filesystem::remove(userDirsFile);
        if (c.userDirs != nullptr) {
            ASSERT_TRUE(
                Files::writeFileAtomically(userDirsFile, c.userDirs, std::strlen(c.userDirs)));
        }
        g_reload_user_special_dirs_cache();
        EXPECT_EQ(XdgFiles("", "").photoAlbumPath(), c.album) << c.label;
    }
}

TEST(XdgFiles, BundleComesFromOverrideThenEnvironmentThenBesideTheProgram) {
    TempFolder withBundle, withoutBundle;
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

}  // namespace
}  // namespace platform

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    platform::testsupport::TempFolder home;
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", home.file("data").c_str(), 1);
    setenv("XDG_CACHE_HOME", home.file("cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.file("config").c_str(), 1);
    platform::home = &home;
    return RUN_ALL_TESTS();
}
