#pragma once

#include "engine/textures/Image.h"

namespace platform {
class PlatformViewLayer;
}

namespace hosts {

// What a user sees in the window: the platform views on black, and the game's frame over
// them, see-through where the game leaves its frame transparent. `frame` is the game's
// frame (straight alpha, top row first); `scale` turns points into its pixels. A view with
// a live picture that has shown nothing yet is waited for, a little, in real time.
engine::Image composeWithPlatformViews(const engine::Image& frame,
                                       const platform::PlatformViewLayer& views, double scale);

}  // namespace hosts
