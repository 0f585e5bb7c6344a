#pragma once

#include <stdexcept>

#include "engine/textures/Image.h"

namespace game {

// The error raised for an image orientation outside the eight that exist. Callers never pass
// one; it is the one error the game raises instead of logging.
class InternalInconsistencyError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Redraws photos so that their pixels stand upright (camera stills and photo-library images
// carry an orientation tag instead of turned pixels). Safe on any thread.
class Rotate {
public:
    // The image redrawn upright for its own orientation tag.
    static engine::Image rotatedImage(const engine::Image& image);
    // The image redrawn upright as if tagged `orientation` (0 to 7); the result is tagged up.
    // Throws InternalInconsistencyError("Invalid image orientation") for any other value.
    static engine::Image rotatedImageWithOrientation(const engine::Image& image, int orientation);
};

}  // namespace game
