/*
 * Works out where the game lies in a window. letterbox() does the fitting, and the pixel box, the
 * mapping of points and the opening size are built on it. A size without area gives an empty box,
 * which the functions using it must allow for.
 */
#include "hosts/common/WindowFit.h"

#include <algorithm>
#include <cmath>

namespace hosts::fit {

Box letterbox(engine::Size area, engine::Size game) {
    if (area.width <= 0 || area.height <= 0 || game.width <= 0 || game.height <= 0) return {};
    // The tighter side decides: a 400x300 game in a 1000x600 area gets min(2.5, 2) = 2, so an
    // 800x600 box at x 100.
    const double scale =
        std::min(double(area.width) / game.width, double(area.height) / game.height);
    const double width = game.width * scale, height = game.height * scale;
    return {(area.width - width) / 2, (area.height - height) / 2, width, height};
}

PixelBox letterboxPixels(int width, int height, engine::Size game) {
    const Box box = letterbox(engine::Size(float(width), float(height)), game);
    // Rounded edges, not rounded sizes: the bars on either side differ by a pixel at most.
    const int left = int(std::lround(box.x)), top = int(std::lround(box.y));
    const int right = int(std::lround(box.x + box.width));
    const int bottom = int(std::lround(box.y + box.height));
    return {left, top, right - left, bottom - top};
}

engine::Vec2 toGamePoints(engine::Vec2 windowPoint, engine::Size area, engine::Size points) {
    const Box box = letterbox(area, points);
    // An empty box would mean dividing by zero below, so the answer is then the origin.
    if (box.width <= 0 || box.height <= 0) return {};
    return {float((windowPoint.x - box.x) * points.width / box.width),
            float((windowPoint.y - box.y) * points.height / box.height)};
}

WindowPlan planWindow(engine::Size game, engine::Size monitor, engine::Size workArea,
                      bool touchScreen) {
    if (touchScreen || std::min(monitor.width, monitor.height) < kSmallScreen) {
        return {true, int(monitor.width), int(monitor.height)};
    }
    // A work area lower than the frame allowance leaves no height, not a negative one.
    const engine::Size room(workArea.width,
                            std::max(0.f, workArea.height - float(kFrameAllowance)));
    if (game.width <= room.width && game.height <= room.height) {
        return {false, int(std::lround(game.width)), int(std::lround(game.height))};
    }
    const Box box = letterbox(room, game);
    // Rounded down so that the window never outgrows the room, yet at least 1 when the box is
    // empty.
    return {false, std::max(1, int(std::floor(box.width))),
            std::max(1, int(std::floor(box.height)))};
}

}  // namespace hosts::fit
