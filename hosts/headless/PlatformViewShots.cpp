#include "hosts/headless/PlatformViewShots.h"

#include <cairo.h>

#include <cstring>

#include "platform/views/PlatformView.h"
#include "platform/views/linux/CairoViewPainter.h"

namespace hosts {

namespace {

// A camera takes a moment to deliver its first picture.
constexpr double kFirstPictureSeconds = 3;

void waitForPictures(const platform::PlatformView& view) {
    if (view.isHidden()) return;
    if (const auto& live = view.livePicture()) live->waitForPicture(kFirstPictureSeconds);
    for (const auto& subview : view.subviews()) waitForPictures(*subview);
}

}  // namespace

engine::Image composeWithPlatformViews(const engine::Image& frame,
                                       const platform::PlatformViewLayer& views, double scale) {
    if (views.views().empty() || frame.width <= 0 || frame.height <= 0) return frame;
    for (const auto& view : views.views()) waitForPictures(*view);

    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, frame.width, frame.height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    platform::CairoViewPainter::paint(cr, views);
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    engine::Image out = frame;
    out.premultiplied = false;
    const unsigned char* under = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            std::uint32_t xrgb;
            std::memcpy(&xrgb, under + std::size_t(y) * stride + x * 4, 4);
            const unsigned back[3] = {(xrgb >> 16) & 0xff, (xrgb >> 8) & 0xff, xrgb & 0xff};
            std::uint8_t* p = &out.pixels[(std::size_t(y) * frame.width + x) * 4];
            const unsigned a = p[3];
            for (int i = 0; i < 3; ++i) p[i] = std::uint8_t((p[i] * a + back[i] * (255 - a)) / 255);
            p[3] = 255;
        }
    }
    cairo_surface_destroy(surface);
    return out;
}

}  // namespace hosts
