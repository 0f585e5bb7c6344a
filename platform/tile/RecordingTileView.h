#pragma once

#include <vector>

#include "platform/tile/QKTileView.h"

namespace platform {

// The tile's view in tests: records what the tile was told, and keeps its tap handler for the
// test to call.
struct RecordingTileView : QKTileView {
    void setFrame(const Frame& f) override { frames.push_back(f); }
    void setHidden(bool h) override { hidden = h; }
    void setTouchable(bool t) override { touchable = t; }
    void setImage(const Picture& image) override { imageWidth = image.width; }
    void setTapHandler(TapHandler handler) override { tap = std::move(handler); }

    std::vector<Frame> frames;
    bool hidden = false, touchable = true;
    int imageWidth = 0;
    TapHandler tap;
};

}  // namespace platform
