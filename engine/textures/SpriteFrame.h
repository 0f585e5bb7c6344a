#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

class Texture2D;

// A named piece of an atlas texture. `rect` is in points of the texture from its top-left
// corner, as stored (a rotated frame is stored turned 90 degrees anticlockwise, so its stored
// rect is its size transposed). A trimmed frame lost transparent borders: `offset` moves the
// trimmed centre from the original centre (y up), `originalSize` is the untrimmed size.
struct SpriteFrame {
    std::shared_ptr<Texture2D> texture;
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;

    static std::shared_ptr<SpriteFrame> create(std::shared_ptr<Texture2D> texture, Rect rect);
};

// One frame record of a sprite sheet, before its texture is known. Sizes in pixels of the
// sheet's atlas image, as sheets store them.
struct SpriteSheetFrame {
    std::string name;
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
};

// A parsed sprite sheet: its frames and the atlas image it names (empty when the sheet names
// none; the atlas then has the sheet's name with the image extension).
struct SpriteSheet {
    std::string textureFileName;
    std::vector<SpriteSheetFrame> frames;
};

}  // namespace engine
