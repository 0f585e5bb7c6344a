/*
 * Composites the tile's picture into a screenshot and decides which touches the tile takes.
 * Painting needs a visible tile with a valid image, while touches go by the conditions in
 * tappable, which don't include the image. A touch is claimed where it begins and is then followed
 * by count, not by finger.
 */
#include "hosts/headless/HeadlessTileView.h"

#include <algorithm>
#include <cmath>

namespace hosts {

void HeadlessTileView::paint(engine::Image& shot, int scale) const {
    if (hidden_ || !image_.isValid()) return;
    const bool bgrx = image_.format == platform::Picture::Format::BGRx;
    const int x0 = int(std::lround(frame_.x * scale));
    const int y0 = int(std::lround(frame_.y * scale));
    const int w = int(std::lround(frame_.width * scale));
    const int h = int(std::lround(frame_.height * scale));
    if (w <= 0 || h <= 0) return;
    for (int y = std::max(0, y0); y < std::min(shot.height, y0 + h); ++y) {
        for (int x = std::max(0, x0); x < std::min(shot.width, x0 + w); ++x) {
            // The image fills the frame, sampled at the nearest pixel.
            const int sx = std::min(image_.width - 1, (x - x0) * image_.width / w);
            // Integer division picks the source row: for 10 rows over 30 pixels, pixel row 29
            // gives 290 / 30 = 9, the last one.
            const int sy = std::min(image_.height - 1, (y - y0) * image_.height / h);
            const std::uint8_t* src = &image_.bytes[(std::size_t(sy) * image_.width + sx) * 4];
            std::uint8_t* dst = &shot.pixels[(std::size_t(y) * shot.width + x) * 4];
            // The fourth byte of BGRx holds no alpha, so such a picture counts as opaque; its
            // colours are also read in reverse order below.
            const int a = bgrx ? 255 : src[3];
            for (int c = 0; c < 3; ++c) {
                const int value = src[bgrx ? 2 - c : c];
                // Blends by straight alpha: 200 at alpha 128 over 100 gives 38300 / 255 = 150.
                dst[c] = std::uint8_t((value * a + dst[c] * (255 - a)) / 255);
            }
            dst[3] = std::uint8_t(std::max<int>(dst[3], a));
        }
    }
}

std::optional<HeadlessTileView::Frame> HeadlessTileView::tappable() const {
    // An empty handler makes the tile untappable, so tap can call tap_ without a check of its own.
    if (hidden_ || !touchable_ || !tap_ || frame_.width <= 0 || frame_.height <= 0) {
        return std::nullopt;
    }
    return frame_;
}

bool HeadlessTileView::tap(double x, double y) const {
    const auto frame = tappable();
    if (!frame || x < frame->x || y < frame->y || x >= frame->x + frame->width ||
        y >= frame->y + frame->height) {
        return false;
    }
    tap_();
    return true;
}

bool HeadlessTileView::touch(engine::TouchPhase phase, double x, double y) {
    switch (phase) {
        case engine::TouchPhase::Began: {
            const auto frame = tappable();
            if (!frame || x < frame->x || y < frame->y || x >= frame->x + frame->width ||
                y >= frame->y + frame->height) {
                return false;
            }
            // With two fingers down, the first to lift takes the count from 2 to 1 and taps
            // nothing; the last decides by where it ends.
            ++touches_;
            return true;
        }
        case engine::TouchPhase::Moved:
            return touches_ > 0;
        case engine::TouchPhase::Ended:
            if (touches_ == 0) return false;
            // A tap ends on the button: one that slid off it taps nothing.
            if (--touches_ == 0) tap(x, y);
            return true;
        case engine::TouchPhase::Cancelled:
            if (touches_ == 0) return false;
            --touches_;
            return true;
    }
    return false;
}

}  // namespace hosts
