#pragma once

typedef struct _cairo cairo_t;

namespace platform {

class PlatformView;
class PlatformViewLayer;

// Draws platform views with cairo, the way the window shows them: `cr`'s user space must be
// the window's, in points with y down.
class CairoViewPainter {
public:
    // Every view of the layer, back to front.
    static void paint(cairo_t* cr, const PlatformViewLayer& layer);
    // One view and its subviews, placed in its superview's space.
    static void paint(cairo_t* cr, const PlatformView& view);
};

}  // namespace platform
