#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/textures/formats/SpriteSheetReader.h"

// The bundle the build generated, as the content tests read it.
namespace testsupport {

// Its folder: DRESSUP_BUNDLE (ctest sets it), or "bundle" beside the test.
inline std::string bundle() {
    const char* dir = std::getenv("DRESSUP_BUNDLE");
    return dir ? dir : "bundle";
}

// The resolution suffixes of the bundle's art, each with its pixels per phone point.
inline const std::vector<std::pair<std::string, int>> kVariants = {
    {"", 1}, {"-hd", 2}, {"-ipad", 2}, {"-hd2", 4}, {"-ipadhd", 4}};

// The path of a file of the bundle.
inline std::string bundlePath(const std::string& name) {
    return (std::filesystem::path(bundle()) / name).string();
}

// A resource name with a resolution suffix ("-hd", "-ipad", ...) before its extension, which
// for a compressed texture is the whole ".pvr.*".
inline std::string withSuffix(const std::string& name, const std::string& suffix) {
    std::size_t dot = name.find(".pvr.");
    if (dot == std::string::npos) dot = name.rfind('.');
    return name.substr(0, dot) + suffix + name.substr(dot);
}

// What the generator says it wrote: its files, and each frame with the sheet that holds it.
struct Manifest {
    std::set<std::string> files;
    std::map<std::string, std::string> frames;  // frame -> sheet
};

inline Manifest readManifest() {
    Manifest m;
    std::ifstream in(bundlePath("manifest.txt"));
    std::string kind, name, sheet;
    while (in >> kind >> name) {
        if (kind == "file") m.files.insert(name);
        if (kind == "frame" && in >> sheet) m.frames[name] = sheet;
    }
    return m;
}

// The sheet's frame of that name; null when it has none.
inline const engine::SpriteSheetFrame* findFrame(const engine::SpriteSheet& sheet,
                                                 const std::string& name) {
    for (const auto& f : sheet.frames) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

}  // namespace testsupport
