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

private:
    std::string bundle_, documents_, caches_, album_;
};

}  // namespace platform
