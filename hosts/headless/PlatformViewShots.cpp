/*
 * Lays a game frame over the platform views behind it and returns one opaque picture. It first
 * waits for live pictures, then has cairo paint the views on black at the frame's pixel size, and
 * last blends the frame over them pixel by pixel.
 */
#include "hosts/headless/PlatformViewShots.h"

#include <cairo.h>

#include <vector>

#include "platform/views/PlatformView.h"
#include "platform/views/linux/CairoViewPainter.h"

namespace hosts {

namespace {

// A camera takes a moment to deliver its first picture.
constexpr double kFirstPictureSeconds = 3;

void waitForPictures(const platform::PlatformView& view) {
    if (view.isHidden()) return;
    // Views are waited for in turn, so several silent ones add up their waits.
    if (const auto& live = view.livePicture()) live->waitForPicture(kFirstPictureSeconds);
    for (const auto& subview : view.subviews()) waitForPictures(*subview);
}

}  // namespace

engine::Image composeWithPlatformViews(const engine::Image& frame,
                                       const platform::PlatformViewLayer& views, double scale) {
    // With nothing to compose, the frame comes back unchanged, its alpha included.
    if (views.views().empty() || frame.width <= 0 || frame.height <= 0) return frame;
    for (const auto& view : views.views()) waitForPictures(*view);

    // The views drawn by cairo on a picture of ours, in cairo's RGB24.
    platform::Picture under{frame.width, frame.height, platform::Picture::Format::BGRx,
                            std::vector<std::uint8_t>(std::size_t(frame.width) * frame.height * 4)};
    // The surface draws straight into `under.bytes` without owning it, so it must be flushed and
    // destroyed before those bytes are converted below.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        under.bytes.data(), CAIRO_FORMAT_RGB24, under.width, under.height, under.width * 4);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    platform::CairoViewPainter::paint(cr, views);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    // Puts the channels in the frame's order, so that index `c` means the same colour in both.
    under = std::move(under).converted(platform::Picture::Format::RGBA);

    // The frame over what the views drew, by the frame's alpha.
    engine::Image out = frame;
    out.premultiplied = false;
    for (std::size_t i = 0; i + 3 < out.pixels.size(); i += 4) {
        std::uint8_t* p = &out.pixels[i];
        const unsigned a = p[3];
        for (int c = 0; c < 3; ++c) {
            // With alpha 128, a frame value of 200 over 100 gives (200 * 128 + 100 * 127) / 255 =
            // 150.
            p[c] = std::uint8_t((p[c] * a + under.bytes[i + c] * (255 - a)) / 255);
        }
        p[3] = 255;
    }
    return out;
}

}  // namespace hosts
