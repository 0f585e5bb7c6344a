#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

class Texture2D;

// A named piece of an atlas texture. `rect` is in points of the texture from its top-left
// corner; its size is the frame's upright size. A rotated frame is stored in the atlas turned a
// quarter clockwise, so it covers rect.size transposed there (as sprite sheets record it). A
// trimmed frame lost transparent borders: `offset` moves the trimmed centre from the original
// centre (y up), `originalSize` is the untrimmed size.
struct SpriteFrame {
    std::shared_ptr<Texture2D> texture;
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;

    static std::shared_ptr<SpriteFrame> create(std::shared_ptr<Texture2D> texture, Rect rect);
};

// One frame record of a sprite sheet, before its texture is known: in pixels of the sheet's
// atlas image, with the same conventions as SpriteFrame.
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
