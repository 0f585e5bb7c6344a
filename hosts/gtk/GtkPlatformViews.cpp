/*
 * Draws each platform view with cairo on a drawing area of its own in the window's overlay.
 * viewAdded makes the area and links it to its view through object data; draw and tick find the
 * view by that link and stop once viewRemoving has cleared it. A tick on every frame compares the
 * serials of live pictures and queues a redraw when they differ, while viewsChanged redraws every
 * area. Views added before attach has given both overlay and layer get no widget.
 */
#include "hosts/gtk/GtkPlatformViews.h"

#include <gtk/gtk.h>

#include <cstdint>

#include "hosts/common/WindowFit.h"
#include "platform/views/linux/CairoViewPainter.h"

namespace hosts {

namespace {

constexpr const char* kViewKey = "dressup-platform-view";
constexpr const char* kSerialKey = "dressup-picture-serial";

// The sum of the serials of the live pictures shown in `view`'s tree: it changes with every
// new picture.
std::uint64_t pictureSerials(const platform::PlatformView& view) {
    // A view without a live picture adds 0 itself, but its subviews are still walked, so a live
    // picture deep in the tree counts.
    std::uint64_t sum = view.livePicture() ? view.livePicture()->serial() : 0;
    for (const auto& subview : view.subviews()) sum += pictureSerials(*subview);
    return sum;
}

}  // namespace

GtkPlatformViews::~GtkPlatformViews() {
    // Done while overlay_ is still held, since viewRemoving needs it, and while this class's
    // overrides still apply: a call from the base destructor would not reach them.
    removeAll();
    if (overlay_) g_object_unref(overlay_);
    if (layer_) g_object_unref(layer_);
}

void GtkPlatformViews::attach(GtkWidget* overlay, GtkWidget* layer, engine::Size screen) {
    if (overlay_) g_object_unref(overlay_);
    if (layer_) g_object_unref(layer_);
    overlay_ = overlay ? GTK_WIDGET(g_object_ref(overlay)) : nullptr;
    layer_ = layer ? GTK_WIDGET(g_object_ref(layer)) : nullptr;
    screen_ = screen;
}

GtkWidget* GtkPlatformViews::widgetFor(const platform::PlatformView& view) const {
    auto it = widgets_.find(&view);
    return it == widgets_.end() ? nullptr : it->second;
}

void GtkPlatformViews::viewAdded(platform::PlatformView& view) {
    if (!overlay_ || !layer_) return;
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_can_target(area, FALSE);
    g_object_set_data(G_OBJECT(area), kViewKey, &view);
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area),
                                   reinterpret_cast<GtkDrawingAreaDrawFunc>(draw), this, nullptr);
    gtk_widget_add_tick_callback(area, reinterpret_cast<GtkTickCallback>(tick), nullptr, nullptr);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), area);
    // At the back: right over the layer, under the other views and the GL area.
    gtk_widget_insert_after(area, overlay_, layer_);
    widgets_[&view] = area;
}

void GtkPlatformViews::viewRemoving(platform::PlatformView& view) {
    auto it = widgets_.find(&view);
    if (it == widgets_.end()) return;
    GtkWidget* area = it->second;
    widgets_.erase(it);
    // Something else may still hold the area after this, and the view may be gone by then; with
    // the link null, draw returns early and tick ends itself.
    g_object_set_data(G_OBJECT(area), kViewKey, nullptr);
    // At the end of the application the window may already be taking itself apart.
    if (overlay_ && gtk_widget_get_parent(area) == overlay_) {
        gtk_overlay_remove_overlay(GTK_OVERLAY(overlay_), area);
    }
}

void GtkPlatformViews::viewsChanged() {
    for (const auto& [view, area] : widgets_) gtk_widget_queue_draw(area);
}

void GtkPlatformViews::draw(GtkWidget* area, void* crPtr, int width, int height, void* data) {
    auto* self = static_cast<GtkPlatformViews*>(data);
    auto* view = static_cast<platform::PlatformView*>(g_object_get_data(G_OBJECT(area), kViewKey));
    // Without a screen width there is no scale to work out, as the width is the divisor below.
    if (!view || self->screen_.width <= 0) return;
    // Where the game's screen is in the window.
    const fit::Box box = fit::letterbox(engine::Size(float(width), float(height)), self->screen_);
    auto* cr = static_cast<cairo_t*>(crPtr);
    // The clip is set in window pixels, before the move and the scale, so nothing is painted on
    // the bars around the game.
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_clip(cr);
    cairo_translate(cr, box.x, box.y);
    // Pixels per point: a box 960 wide for a screen of 480 points gives 2, so a view at point 10
    // starts 20 pixels into the box. The same factor serves both directions.
    const double pointSize = box.width / self->screen_.width;
    cairo_scale(cr, pointSize, pointSize);
    platform::CairoViewPainter::paint(cr, *view);
}

int GtkPlatformViews::tick(GtkWidget* area, void* /*frameClock*/, void* /*data*/) {
    auto* view = static_cast<platform::PlatformView*>(g_object_get_data(G_OBJECT(area), kViewKey));
    if (!view) return G_SOURCE_REMOVE;
    const std::uint64_t serial = pictureSerials(*view);
    auto* seen = static_cast<std::uint64_t*>(g_object_get_data(G_OBJECT(area), kSerialKey));
    if (!seen) {
        // The complement differs from the serial in every bit, so the first tick sees a change and
        // queues a draw.
        seen = new std::uint64_t(~serial);
        g_object_set_data_full(G_OBJECT(area), kSerialKey, seen,
                               [](void* p) { delete static_cast<std::uint64_t*>(p); });
    }
    if (*seen != serial) {
        *seen = serial;
        gtk_widget_queue_draw(area);
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace hosts
