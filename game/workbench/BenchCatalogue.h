#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/textures/formats/PropertyList.h"

namespace game {

// What the workbench's shelf holds, from the bundle's "BenchCatalogue.plist": the swatches in
// shelf order, eight to a print page; the tints of the shelf's pages in page order (the print
// pages, the camera page, the decoration pages); and the decorations of each decoration page,
// with whether each is flat. The scene, the tests and the tools read the same file.
struct BenchCatalogue {
    static constexpr const char* kFile = "BenchCatalogue.plist";
    static constexpr int kSwatchesPerPage = 8;

    struct Decoration {
        std::string name;  // the frame's name, "Button.png"
        bool flat = false;
    };
    std::vector<std::string> swatches;
    std::vector<engine::Color3B> pageTints;
    std::vector<std::vector<Decoration>> decorationPages;

    // The print pages the swatches fill.
    int printPages() const { return int(swatches.size()) / kSwatchesPerPage; }
    // The tint of page `index`; white past the last tint.
    engine::Color3B tint(std::size_t index) const;

    // The bundle's, read once; empty, logged, when it is missing or unreadable.
    static const BenchCatalogue& shared();
    // From the file's root dictionary: what is not sound is left out (a swatch that is no
    // string, a tint that is not three numbers, a decoration without a name).
    static BenchCatalogue fromPropertyList(const engine::PropertyList& root);
};

}  // namespace game
