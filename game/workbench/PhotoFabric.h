#pragma once

namespace game {

// The sizes a fabric photo goes through on its way to a print, in pixels. Pure arithmetic,
// so that every screen's numbers can be checked without a picture.
struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

struct PixelRect {
    int x = 0;
    int y = 0;  // from the top
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The part of a texture that a square swatch shows, in texture coordinates.
struct TexRect {
    float x = 0;
    float y = 0;
    float width = 1;
    float height = 1;
};

class PhotoFabric {
public:
    // A camera picture: scaled to fill the screen (aspect kept, `filled`), the screen-sized
    // rectangle cut from its centre, and of that the square of the screen's width from its top,
    // 88 pixels down on a screen 568 points tall. `square` is in the filled picture.
    struct CameraCut {
        PixelSize filled;
        PixelRect screenRect;
        PixelRect square;
    };
    static CameraCut cameraCut(PixelSize picture, PixelSize screenPixels, float screenHeightPoints);

    // A picture from the library: scaled down, aspect kept, until it fits the screen and the
    // largest texture (`maxTextureSide`); a smaller picture keeps its size. Nothing is cut.
    static PixelSize libraryFit(PixelSize picture, PixelSize screenPixels, int maxTextureSide);

    // The longer side a picked file is decoded at: enough for the library fit on this screen,
    // never beyond the largest texture.
    static int decodeSide(PixelSize screenPixels, int maxTextureSide);

    // The centred square of a w x h picture, the part a swatch shows.
    static TexRect centredSquare(float width, float height);
};

}  // namespace game
