#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "content/ArtDocument.h"

// Art drawn in code rather than described in content/art/: what needs repeats, randomness or
// many similar pieces. Each adds its sheets, images, sounds and data files to the document.
namespace content {

// The fabric prints and colours of the workbench, whole tiles and their shelf swatches.
void addPrints(Document& doc);
// The workbench: table, cutting board, shelf fabric, GUI sheet and the tutorial's hand.
void addBenchArt(Document& doc);
// The decorations sewn onto garments, and the list of their pick-up sounds.
void addDecorationArt(Document& doc);
// The accessories worn by the characters, their shelf thumbnails and their catalogue.
void addAccessoryArt(Document& doc);

// The tutorials' pointing hand in a 56 x 64 box from the current origin, its fingertip near
// (24, 8).
void drawPointingHand(cairo_t* cr);

// Where a character wears each accessory: its picture and the picture's centre in the phone
// window (points, y up from the bottom), as the catalogue puts it there. For the mock-ups.
struct WornPlacement {
    std::string key, picture, type;
    double x = 0, y = 0, rotation = 0;
};
std::vector<WornPlacement> accessoryPlacements(const std::string& character);

}  // namespace content
