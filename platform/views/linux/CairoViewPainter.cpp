/*
 * Draws a tree of platform views into a cairo context, depth first. A layer's views are painted in
 * order; each view places itself, paints its latest live picture, then recurses into its subviews,
 * so children cover their parent. Saved cairo state brackets each view, which keeps its placement
 * from reaching its siblings.
 */
#include "platform/views/linux/CairoViewPainter.h"

#include <cairo.h>

#include <algorithm>
#include <vector>

#include "platform/views/PlatformView.h"

namespace platform {

namespace {

// A cairo surface over the picture's pixels: BGRx and premultiplied ARGB are cairo's own
// layouts and are used in place; RGBA is premultiplied into a copy.
cairo_surface_t* surfaceFor(const Picture& picture, Picture& copy) {
    if (!picture.isValid()) return nullptr;
    const Picture* source = &picture;
    if (picture.format == Picture::Format::RGBA) {
        copy = picture.converted(Picture::Format::PremultipliedARGB);
        source = &copy;
    }
    // Cairo does not copy these pixels, so `picture` and the caller's `copy` must outlive the
    // surface.
    return cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(source->bytes.data()),
        source->format == Picture::Format::BGRx ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
        source->width, source->height, source->width * 4);
}

void paintPicture(cairo_t* cr, const Picture& picture, const PlatformView::Rect& bounds) {
    Picture copy;
    cairo_surface_t* surface = surfaceFor(picture, copy);
    if (!surface) return;
    // Fitted into the bounds with its aspect kept, centred.
    const double scale = std::min(bounds.width / picture.width, bounds.height / picture.height);
    // Bounds of zero width or height give scale 0, a matrix cairo cannot invert, which would put
    // the context in an error state. A 100 x 100 picture in 200 x 100 bounds gets scale 1 and
    // starts 50 points in.
    if (scale > 0) {
        const double w = picture.width * scale, h = picture.height * scale;
        cairo_save(cr);
        cairo_translate(cr, bounds.x + (bounds.width - w) / 2, bounds.y + (bounds.height - h) / 2);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_rectangle(cr, 0, 0, picture.width, picture.height);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_surface_destroy(surface);
}

}  // namespace

void CairoViewPainter::paint(cairo_t* cr, const PlatformViewLayer& layer) {
    for (const auto& view : layer.views()) paint(cr, *view);
}

void CairoViewPainter::paint(cairo_t* cr, const PlatformView& view) {
    if (view.isHidden() || view.alpha() <= 0) return;
    const PlatformView::Rect bounds = view.bounds();
    const AffineTransform& t = view.transform();
    cairo_save(cr);
    // The transform turns the view about its centre.
    cairo_translate(cr, view.centerX(), view.centerY());
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr, &matrix);
    // Cairo applies the latest call to points first, so the bounds' centre moves to the origin, is
    // transformed, then lands on the view's centre.
    cairo_translate(cr, -(bounds.x + bounds.width / 2), -(bounds.y + bounds.height / 2));
    const bool translucent = view.alpha() < 1;
    // The view and its subviews are composed together and faded once; fading each separately would
    // let the view show through its subviews.
    if (translucent) cairo_push_group(cr);
    if (const auto& live = view.livePicture()) {
        if (auto picture = live->latest()) paintPicture(cr, *picture, bounds);
    }
    for (const auto& subview : view.subviews()) paint(cr, *subview);
    if (translucent) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, view.alpha());
    }
    cairo_restore(cr);
}

}  // namespace platform
