#include "platform/files/linux/XdgFiles.h"

#include <glib.h>

#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "platform/app/Identity.h"
#include "platform/log/Log.h"

namespace platform {

namespace {

struct FoundBundle {
    std::string path;
    std::string looked;  // where it looked, for the log line when there is nothing there
};

FoundBundle findBundle(const std::string& bundleOverride, const std::string& executableDir) {
    if (!bundleOverride.empty()) {
        return {bundleOverride, "given with --bundle"};
    }
    if (const char* fromEnvironment = std::getenv("DRESSUP_BUNDLE");
        fromEnvironment != nullptr && *fromEnvironment != '\0') {
        return {fromEnvironment, "given in DRESSUP_BUNDLE"};
    }
    // A program run from the build tree finds the bundle next to it.
    std::string looked;
    if (!executableDir.empty()) {
        std::string besideProgram = executableDir + "/bundle";
        if (Files::exists(besideProgram)) {
            return {besideProgram, "beside the program"};
        }
        looked = "the installed place; nothing at " + besideProgram;
    } else {
        looked = "the installed place";
    }
    return {DRESSUP_INSTALLED_BUNDLE_DIR, looked};
}

std::string baseFolder(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return value;
    if (value != nullptr && value[0] != '\0') {
        logWarning("Platform", "Ignoring %s=%s: not an absolute path", variable, value);
    }
    return std::string(g_get_home_dir()) + "/" + underHome;
}

}  // namespace

std::string XdgFiles::dataHome() {
    return baseFolder("XDG_DATA_HOME", ".local/share");
}

std::string XdgFiles::configHome() {
    return baseFolder("XDG_CONFIG_HOME", ".config");
}

std::string XdgFiles::cacheHome() {
    return baseFolder("XDG_CACHE_HOME", ".cache");
}

bool XdgFiles::hasContent(const std::string& folder) {
    struct stat info {};
    return ::stat((folder + "/manifest.txt").c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_size > 0;
}

XdgFiles::XdgFiles(const std::string& bundleOverride, const std::string& executableDir) {
    FoundBundle found = findBundle(bundleOverride, executableDir);
    bundle_ = found.path;
    if (!hasContent(bundle_)) {
        logWarning("Platform", "The bundle at %s (%s) has no content: no manifest.txt there",
                   bundle_.c_str(), found.looked.c_str());
    }
    std::string dataFolder = dataHome() + "/" + kApplicationId;
    documents_ = dataFolder + "/Documents";
    caches_ = cacheHome() + "/" + kApplicationId;
    // Without a configured pictures folder (or with one that is the home folder itself, as
    // xdg-user-dirs sets it when there is none) the pictures go where the XDG default puts
    // them, $HOME/Pictures, in the game's own folder there: where a parent looks for them.
    const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    const std::string home = g_get_home_dir();
    if (pictures != nullptr && pictures[0] == '/' && std::string(pictures) != home) {
        album_ = std::string(pictures) + "/" + kDisplayName;
    } else {
        album_ = home + "/Pictures/" + kDisplayName;
    }
    // Temporary files that saves killed before their rename left behind.
    for (const std::string& folder : {dataFolder, documents_, album_}) {
        Files::removeStaleTemporariesIn(folder);
    }
}

}  // namespace platform
