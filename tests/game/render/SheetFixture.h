#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/textures/Image.h"
#include "tests/engine/textures/FormatFixtures.h"
#include "tests/support/PlainFrames.h"

// Small sprite sheets written into a test bundle: an atlas of one colour and its property list.
namespace sheetfixture {

using testsupport::solidImage;

// "<base>.png", w x h pixels of `colour`, and "<base>.plist" with each of `frames` covering
// the whole atlas.
inline bool writeSheet(const std::string& folder, const std::string& base,
                       const std::vector<std::string>& frames, engine::Color4B colour, int w = 8,
                       int h = 8) {
    std::vector<std::pair<std::string, plist_t>> records;
    for (const auto& frame : frames) {
        records.emplace_back(frame, fixtures::frameRecord(2, 0, 0, w, h, 0, 0, w, h));
    }
    const auto slash = base.rfind('/');
    const std::string atlas = (slash == std::string::npos ? base : base.substr(slash + 1)) + ".png";
    return solidImage(w, h, colour).savePNG(folder + "/" + base + ".png") &&
           fixtures::writeFile(folder + "/" + base + ".plist",
                               fixtures::plistBytes(fixtures::sheet(2, records, atlas), false));
}

// Copies files or folders of the bundle the build generated (DRESSUP_BUNDLE) into `folder`;
// false when that bundle or one of the names is missing.
inline bool copyFromBuiltBundle(const std::string& folder, const std::vector<std::string>& names) {
    const char* built = std::getenv("DRESSUP_BUNDLE");
    if (!built || !*built) return false;
    namespace fs = std::filesystem;
    std::error_code error;
    for (const auto& name : names) {
        fs::copy(fs::path(built) / name, fs::path(folder) / name, fs::copy_options::recursive,
                 error);
        if (error) return false;
    }
    return true;
}

}  // namespace sheetfixture
