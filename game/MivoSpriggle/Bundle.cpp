/*
 * Looks for a named image in two folders in turn, the game's bundle and then the library's,
 * through one helper that tries the bare name before the ".png" one.
 */
#include "game/MivoSpriggle/Bundle.h"

#include "game/MivoSpriggle/QKUtils.h"
#include "platform/app/Services.h"
#include "platform/files/Files.h"

namespace game {

namespace {

// `folder`/`name` itself, or else as a PNG file.
std::optional<engine::Image> loadFrom(const std::string& folder, const std::string& name) {
    // An empty folder would make "/name", a path from the root of the disk.
    if (folder.empty() || name.empty()) return std::nullopt;
    for (const std::string& path : {folder + "/" + name, folder + "/" + name + ".png"}) {
        // The first file that exists decides: the ".png" name is not tried after it, even if it
        // yields no image.
        if (platform::Files::exists(path)) return engine::Image::load(path);
    }
    return std::nullopt;
}

}  // namespace

std::optional<engine::Image> Bundle::bundleImageNamed(const std::string& name) {
    const auto* files = platform::Services::current().files;
    if (!files) return std::nullopt;
    if (auto image = loadFrom(files->bundlePath(), name)) return image;
    return loadFrom(QKUtils::frameworkBundle(), name);
}

}  // namespace game
