#pragma once

#include <optional>

#include "engine/input/Touch.h"
#include "engine/textures/Image.h"
#include "platform/tile/QKTileView.h"

namespace hosts {

// A corner tile without a window: it keeps what it was told and paints itself over a
// screenshot where a window would show it, above the game.
class HeadlessTileView : public platform::QKTileView {
public:
    void setFrame(const Frame& frame) override { frame_ = frame; }
    void setHidden(bool hidden) override { hidden_ = hidden; }
    void setTouchable(bool touchable) override { touchable_ = touchable; }
    void setImage(const platform::Picture& image) override { image_ = image; }
    void setTapHandler(TapHandler handler) override { tap_ = std::move(handler); }

    // Paints the tile over `shot` (straight alpha, rows from the top) at `scale` pixels a point.
    void paint(engine::Image& shot, int scale) const;
    // A tap at a point of the view (points, top left): answers whether the tile took it.
    bool tap(double x, double y) const;
    // One phase of a touch at a point of the view, as the window's button sees it: a touch
    // that begins on the tile while it takes taps is the tile's to its end (answers true), and
    // taps it when it ends on it.
    bool touch(engine::TouchPhase phase, double x, double y);
    // Where the tile takes taps now, if it does.
    std::optional<Frame> tappable() const;

private:
    Frame frame_;
    bool hidden_ = true;
    bool touchable_ = false;
    platform::Picture image_;
    TapHandler tap_;
    int touches_ = 0;
};

}  // namespace hosts
