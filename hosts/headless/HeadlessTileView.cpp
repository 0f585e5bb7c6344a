#include "hosts/headless/HeadlessTileView.h"

#include <algorithm>
#include <cmath>

namespace hosts {

void HeadlessTileView::paint(engine::Image& shot, int scale) const {
    if (hidden_ || image_.width <= 0 || image_.height <= 0) return;
    const int x0 = int(std::lround(frame_.x * scale));
    const int y0 = int(std::lround(frame_.y * scale));
    const int w = int(std::lround(frame_.width * scale));
    const int h = int(std::lround(frame_.height * scale));
    if (w <= 0 || h <= 0) return;
    for (int y = std::max(0, y0); y < std::min(shot.height, y0 + h); ++y) {
        for (int x = std::max(0, x0); x < std::min(shot.width, x0 + w); ++x) {
            // The image fills the frame, sampled at the nearest pixel.
            const int sx = std::min(image_.width - 1, (x - x0) * image_.width / w);
            const int sy = std::min(image_.height - 1, (y - y0) * image_.height / h);
            const std::uint8_t* src = image_.pixel(sx, sy);
            std::uint8_t* dst = &shot.pixels[(std::size_t(y) * shot.width + x) * 4];
            const int a = src[3];
            for (int c = 0; c < 3; ++c)
                dst[c] = std::uint8_t((src[c] * a + dst[c] * (255 - a)) / 255);
            dst[3] = std::uint8_t(std::max<int>(dst[3], a));
        }
    }
}

bool HeadlessTileView::tap(double x, double y) const {
    if (hidden_ || !touchable_ || !tap_) return false;
    if (x < frame_.x || y < frame_.y || x >= frame_.x + frame_.width ||
        y >= frame_.y + frame_.height) {
        return false;
    }
    tap_();
    return true;
}

}  // namespace hosts
