#pragma once

#include <string>
#include <vector>

#include "content/Painter.h"

namespace content {

struct NamedBitmap {
    std::string name;
    Bitmap bitmap;
    // A bitmap already cut from a bigger picture: where it was cut, and that picture's size
    // (0: the bitmap is the whole picture).
    int left = 0, top = 0;
    int sourceWidth = 0, sourceHeight = 0;
};

// `bitmap` cut down to its visible pixels, keeping where it came from: holding many big,
// mostly empty frames until they are packed costs far more than the packing.
NamedBitmap trimmed(std::string name, const Bitmap& bitmap);

// One frame's place in an atlas, in pixels: the trimmed picture at (x, y), cut from the
// untrimmed one at (trimX, trimY).
struct PackedFrame {
    std::string name;
    int x = 0, y = 0;
    int width = 0, height = 0;
    int trimX = 0, trimY = 0;
    int sourceWidth = 0, sourceHeight = 0;
};

struct Atlas {
    Bitmap image;
    std::vector<PackedFrame> frames;  // in the order given
};

// Trims each frame to its visible pixels and packs them on shelves. Every frame's edge pixels
// are repeated `kExtrude` pixels outwards, so that filtering at a frame's border (a stretched
// part's seam row) never reads a neighbour. Widths are powers of two up to 4096; the width
// that gives the smallest atlas wins. An empty list gives a 1 x 1 atlas.
Atlas packAtlas(const std::vector<NamedBitmap>& frames);

// One frame as the whole atlas, neither trimmed nor extruded.
Atlas wholeAtlas(const NamedBitmap& frame);

constexpr int kExtrude = 2;
constexpr int kMaxAtlasSide = 4096;

}  // namespace content
