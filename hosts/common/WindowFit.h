#pragma once

#include "engine/base/Geometry.h"

namespace hosts {

// How the game's screen fits a window on a desktop or a device, and how a point of the window
// finds the game. Pure arithmetic: the window host asks it for the window's opening size, for
// where to draw the game and for where a touch lands, so drawing and touching agree.
namespace fit {

// A rectangle of a window, origin top left, in whatever unit the window's size was given.
struct Box {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Box&) const = default;
};

// The largest box of the game's aspect (`game`'s width over its height) that fits `area`,
// centred: the game shown letterboxed.
Box letterbox(engine::Size area, engine::Size game);

// The same box in whole pixels of an area `width` x `height` pixels, for the GL viewport.
struct PixelBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelBox&) const = default;
};
PixelBox letterboxPixels(int width, int height, engine::Size game);

// A point of a window of size `area` (same unit) in the points of a game of `points` size
// shown letterboxed in it (origin top left). Points over the bars lie outside the game.
engine::Vec2 toGamePoints(engine::Vec2 windowPoint, engine::Size area, engine::Size points);

// Below this many logical pixels on its shorter side a monitor is a device's screen.
inline constexpr double kSmallScreen = 600;
// Room kept for the window's title bar and frame when it opens on a desktop.
inline constexpr double kFrameAllowance = 64;

struct WindowPlan {
    bool fullscreen = false;
    int width = 0, height = 0;  // the window's opening size, logical pixels
    bool operator==(const WindowPlan&) const = default;
};

// On a small or touch screen the game fills the monitor. On a desktop the window opens at the
// game's own size (`game`: its pixels in the monitor's logical pixels) or, when that does not
// fit the work area, at the largest size of the game's aspect that does.
WindowPlan planWindow(engine::Size game, engine::Size monitor, engine::Size workArea,
                      bool touchScreen);

}  // namespace fit
}  // namespace hosts
