/*
 * Turns picture and screen sizes into the pixel sizes, crops and scales that a fabric photo needs.
 * Each function works from its arguments alone, so there is no shared state and no order of calls.
 * Empty or negative picture sizes get a fixed answer before they could reach a division.
 */
#include "game/workbench/PhotoFabric.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// Rounds to the nearest pixel but keeps at least 1, so that a thin picture does not vanish: 3
// pixels at 0.1 give 1.
int scaledSide(int side, double scale) {
    return std::max(1, int(std::lround(side * scale)));
}

}  // namespace

PhotoFabric::CameraCut PhotoFabric::cameraCut(PixelSize picture, PixelSize screenPixels,
                                              float screenHeightPoints) {
    CameraCut cut;
    if (picture.width <= 0 || picture.height <= 0 || screenPixels.width <= 0 ||
        screenPixels.height <= 0) {
        return cut;
    }
    const double scale = std::max(double(screenPixels.width) / picture.width,
                                  double(screenPixels.height) / picture.height);
    // Rounded, a filled side could come out a pixel short of the screen's.
    cut.filled = {std::max(screenPixels.width, scaledSide(picture.width, scale)),
                  std::max(screenPixels.height, scaledSide(picture.height, scale))};
    // A 3000x4000 picture on a 640x1136 screen has scale 0.284, fills 852x1136 and is cut from x
    // 106, y 0.
    cut.screenRect = {(cut.filled.width - screenPixels.width) / 2,
                      (cut.filled.height - screenPixels.height) / 2, screenPixels.width,
                      screenPixels.height};
    const int side = std::min(screenPixels.width, screenPixels.height);
    // Limited to the room below the square, which is nothing on a screen wider than tall.
    const int top = screenHeightPoints == 568 ? std::min(88, screenPixels.height - side) : 0;
    cut.square = {cut.screenRect.x, cut.screenRect.y + top, side, side};
    return cut;
}

PixelSize PhotoFabric::libraryFit(PixelSize picture, PixelSize screenPixels, int maxTextureSide) {
    if (picture.width <= 0 || picture.height <= 0) return {};
    // The width first: a picture wider than the screen comes to the screen's width, however
    // tall that makes it; else one taller than the screen comes to its height.
    double scale = 1;
    if (picture.width > screenPixels.width) {
        scale = double(std::max(1, screenPixels.width)) / picture.width;
    } else if (picture.height > screenPixels.height) {
        scale = double(std::max(1, screenPixels.height)) / picture.height;
    }
    // The largest texture caps only a side that would pass it.
    const int bound = std::max(1, maxTextureSide);
    const int longer = std::max(picture.width, picture.height);
    // 1000x8000 on a 640 wide screen comes to 640x5120; a texture limit of 4096 lowers the scale
    // to 0.512, giving 512x4096.
    if (longer * scale > bound) scale = double(bound) / longer;
    if (scale >= 1.0) return picture;
    return {std::min(scaledSide(picture.width, scale), bound),
            std::min(scaledSide(picture.height, scale), bound)};
}

int PhotoFabric::decodeSide(PixelSize screenPixels, int maxTextureSide) {
    const int longer = std::max(screenPixels.width, screenPixels.height);
    return std::max(1, std::min(kDecodeScreens * longer, maxTextureSide));
}

float PhotoFabric::coverScale(float width, float height, float centreX, float centreY,
                              const Box& box) {
    if (!(width > 0) || !(height > 0)) return 0;
    // The print grows evenly about its centre, so the farther edge decides: centre 0 and edges -50
    // and 150 need 150 each way, scale 3 for a print 100 wide.
    const float halfWidth = std::max(centreX - box.left, box.right - centreX);
    const float halfHeight = std::max(centreY - box.bottom, box.top - centreY);
    return std::max({0.f, 2 * halfWidth / width, 2 * halfHeight / height});
}

TexRect PhotoFabric::centredSquare(float width, float height) {
    if (width <= 0 || height <= 0 || width == height) return {};
    // 400x300 gives x 0.125 and width 0.75.
    if (width > height) return {0.5f * (1 - height / width), 0, height / width, 1};
    return {0, 0.5f * (1 - width / height), 1, width / height};
}

}  // namespace game
