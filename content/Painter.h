#pragma once

#include <cstdint>
#include <vector>

#include "content/ArtDocument.h"

namespace content {

// Pixels as cairo keeps them: premultiplied ARGB in native 32-bit words, rows from the top.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;

    Bitmap() = default;
    Bitmap(int w, int h) : width(w), height(h), pixels(std::size_t(w) * h, 0) {}
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    static int alpha(std::uint32_t p) { return int(p >> 24); }
};

// Pixel size of a frame drawn at `scale` pixels per art point.
int pixelSize(double artSize, double scale);

// A frame drawn at `scale` pixels per art point, turned by `degrees` clockwise about its centre.
Bitmap paintFrame(const Frame& frame, double scale, double degrees = 0);

// A garment part: the mask (the silhouettes in white, which the game fills with fabric) and
// the shading drawn over the fabric (the dark soft outline along every edge that is not a
// seam, the shading and detail lines), kept inside the mask. `slim` narrows the part.
struct PartBitmaps {
    Bitmap mask;
    Bitmap shading;
};
PartBitmaps paintPart(const Frame& part, double scale, const Cut::Slim* slim, double outlineWidth,
                      Rgba outlineColour);

// Softens a bitmap in place: three box passes, about a Gaussian of the given radius in pixels.
void blur(Bitmap& bitmap, double radius);

}  // namespace content
