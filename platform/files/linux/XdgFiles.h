#pragma once

#include <string>

#include "platform/files/Files.h"

namespace platform {

// The folders of a user session on Linux, following the XDG base directories.
class XdgFiles : public Files {
public:
    // `bundleOverride`: the folder given with --bundle, or empty. `executableDir`: the folder
    // of the running program, where the build tree keeps the bundle.
    XdgFiles(const std::string& bundleOverride, const std::string& executableDir);

    std::string bundlePath() const override { return bundle_; }
    std::string documentsPath() const override { return documents_; }
    std::string cachesPath() const override { return caches_; }
    std::string photoAlbumPath() const override { return album_; }

    // The XDG base folders. A relative XDG_*_HOME is ignored, as the base directory rules
    // say, for the default under the home folder.
    static std::string dataHome();
    static std::string configHome();
    static std::string cacheHome();
    // Whether `folder` holds a generated bundle (its manifest).
    static bool hasContent(const std::string& folder);

private:
    std::string bundle_, documents_, caches_, album_;
};

}  // namespace platform
