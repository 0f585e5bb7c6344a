#include "platform/files/linux/XdgFiles.h"

#include <glib.h>

#include <cstdlib>

#include "platform/app/Identity.h"

namespace platform {

namespace {

std::string findBundle(const std::string& bundleOverride, const std::string& executableDir) {
    if (!bundleOverride.empty()) {
        return bundleOverride;
    }
    if (const char* fromEnvironment = std::getenv("DRESSUP_BUNDLE");
        fromEnvironment != nullptr && *fromEnvironment != '\0') {
        return fromEnvironment;
    }
    // A program run from the build tree finds the bundle next to it.
    if (!executableDir.empty()) {
        std::string besideProgram = executableDir + "/bundle";
        if (Files::exists(besideProgram)) {
            return besideProgram;
        }
    }
    return DRESSUP_INSTALLED_BUNDLE_DIR;
}

}  // namespace

XdgFiles::XdgFiles(const std::string& bundleOverride, const std::string& executableDir)
    : bundle_(findBundle(bundleOverride, executableDir)) {
    std::string dataFolder = std::string(g_get_user_data_dir()) + "/" + kApplicationId;
    documents_ = dataFolder + "/Documents";
    caches_ = std::string(g_get_user_cache_dir()) + "/" + kApplicationId;
    // Without a configured pictures folder, xdg-user-dirs points it at the home folder;
    // the game's pictures should not be spilled there.
    const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    if (pictures != nullptr && std::string(pictures) != g_get_home_dir()) {
        album_ = std::string(pictures) + "/" + kDisplayName;
    } else {
        album_ = dataFolder + "/Pictures";
    }
}

}  // namespace platform
