#include "game/render/Rotate.h"

#include <cstring>

namespace game {

engine::Image Rotate::rotatedImage(const engine::Image& image) {
    return rotatedImageWithOrientation(image, image.orientation);
}

engine::Image Rotate::rotatedImageWithOrientation(const engine::Image& image, int orientation) {
    if (orientation < 0 || orientation > 7) {
        throw InternalInconsistencyError("Invalid image orientation");
    }
    const int w = image.width, h = image.height;
    const bool turned =
        orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
    engine::Image out;
    out.width = turned ? h : w;
    out.height = turned ? w : h;
    out.premultiplied = image.premultiplied;
    out.orientation = 0;
    if (w <= 0 || h <= 0 || image.pixels.size() != std::size_t(w) * h * 4) return out;
    out.pixels.resize(image.pixels.size());

    // Where source pixel (i, j) (column, row from the top) lands in the upright picture.
    // The two turned mirror orientations are the transpose and the anti-transpose: their
    // picture is h wide and w high, and they fill it whole.
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            int x = i, y = j;
            switch (orientation) {
                case 0:
                    break;
                case 1:  // down: half a turn
                    x = w - 1 - i;
                    y = h - 1 - j;
                    break;
                case 2:  // left: a quarter anticlockwise
                    x = j;
                    y = w - 1 - i;
                    break;
                case 3:  // right: a quarter clockwise
                    x = h - 1 - j;
                    y = i;
                    break;
                case 4:  // up, mirrored
                    x = w - 1 - i;
                    break;
                case 5:  // down, mirrored
                    y = h - 1 - j;
                    break;
                case 6:  // left, mirrored
                    x = j;
                    y = i;
                    break;
                case 7:  // right, mirrored
                    x = h - 1 - j;
                    y = w - 1 - i;
                    break;
            }
            std::memcpy(&out.pixels[(std::size_t(y) * out.width + x) * 4],
                        &image.pixels[(std::size_t(j) * w + i) * 4], 4);
        }
    }
    return out;
}

}  // namespace game
