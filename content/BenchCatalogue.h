#pragma once

#include <string>
#include <vector>

#include "content/ArtDocument.h"

// What the workbench's shelf holds, in shelf order, written into the bundle as
// "BenchCatalogue.plist" for the game, its tests and its tools to read: the swatches (eight to
// a print page), the tints of the shelf's pages (the print pages, the camera page, the
// decoration pages) and the decorations of each decoration page, with whether each is flat
// (baked into the cloth) or raised.
namespace content {

struct BenchTint {
    int r, g, b;
};
struct BenchDecoration {
    const char* name;  // the frame's name, "Button.png"
    bool flat;
};

const std::vector<std::string>& benchSwatches();
const std::vector<BenchTint>& benchPageTints();
const std::vector<std::vector<BenchDecoration>>& benchDecorationPages();

// The catalogue as the property list's XML text.
std::string benchCatalogueXml();
void addBenchCatalogue(Document& doc);

}  // namespace content
