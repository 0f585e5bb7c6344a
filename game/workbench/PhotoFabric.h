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

    // A picture from the library, aspect kept and nothing cut: one wider than the screen is
    // scaled to the screen's width (however tall that makes it), else one taller than the
    // screen to the screen's height; a smaller picture keeps its size. Only where a side would
    // pass the largest texture (`maxTextureSide`) is the picture made smaller still.
    static PixelSize libraryFit(PixelSize picture, PixelSize screenPixels, int maxTextureSide);

    // The longer side a picked file is decoded at, before its shape is known: twice the
    // screen's longer side, never beyond the largest texture. Enough for the library fit of
    // any picture up to about three times as tall as it is wide (the tallest phone photos are
    // not much past two); a taller panorama comes narrower than the screen.
    static constexpr int kDecodeScreens = 2;
    static int decodeSide(PixelSize screenPixels, int maxTextureSide);

    // The scale at which a print `width` x `height` centred on (centreX, centreY) covers the
    // box (all in one space, y up) whole: what a picked photo needs on its board so that none
    // of the garment's old pattern shows beside it. 0 for a print without size.
    struct Box {
        float left = 0, bottom = 0, right = 0, top = 0;
    };
    static float coverScale(float width, float height, float centreX, float centreY,
                            const Box& box);

    // The centred square of a w x h picture, the part a swatch shows.
    static TexRect centredSquare(float width, float height);
};

}  // namespace game
