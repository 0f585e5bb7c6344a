/*
 * Places a picture in the window's overlay at a frame given in the game's points, and turns a
 * release on it into a tap. The place is not stored on the widget: setFrame and setScreen only ask
 * the overlay for a new allocation, and onChildPosition works out the rectangle when the overlay
 * asks for it. The screen's position and scale are shared by all tiles, so setScreen walks the set
 * of live tiles, which the constructor and destructor keep up to date.
 */
#include "hosts/gtk/GtkTileView.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "hosts/gtk/OverlayLayers.h"

namespace hosts {

namespace {

// Main thread only, as GTK is.
struct Screen {
    double x = 0, y = 0, pointScale = 1;
};
Screen& screen() {
    static Screen s;
    return s;
}
std::set<GtkTileView*>& liveTiles() {
    static std::set<GtkTileView*> tiles;
    return tiles;
}

}  // namespace

GtkTileView::GtkTileView(GtkWidget* overlay, std::function<void()> beforeTap)
    : overlay_(overlay), beforeTap_(std::move(beforeTap)) {
    picture_ = gtk_picture_new();
    // The tile keeps a reference of its own, so the picture outlives its removal from the overlay,
    // or the overlay itself, until the destructor lets it go.
    g_object_ref_sink(picture_);
    gtk_picture_set_content_fit(GTK_PICTURE(picture_), GTK_CONTENT_FIT_FILL);
    gtk_picture_set_can_shrink(GTK_PICTURE(picture_), TRUE);
    gtk_widget_set_visible(picture_, FALSE);
    gtk_widget_set_can_target(picture_, FALSE);
    GtkGesture* click = gtk_gesture_click_new();
    g_signal_connect(click, "released", G_CALLBACK(onReleased), this);
    gtk_widget_add_controller(picture_, GTK_EVENT_CONTROLLER(click));
    if (overlay_) {
        // GTK sets overlay_ to null when the overlay goes, which is why later uses test it first.
        // The pointer's address is registered, so the destructor must take it back while the
        // overlay lives.
        g_object_add_weak_pointer(G_OBJECT(overlay_), reinterpret_cast<gpointer*>(&overlay_));
        // The overlay asks where the picture goes: exactly its frame, wherever that lies.
        g_signal_connect(overlay_, "get-child-position", G_CALLBACK(onChildPosition), this);
        addToOverlay(overlay_, picture_, OverlayLayer::Tile);
    }
    liveTiles().insert(this);
}

GtkTileView::~GtkTileView() {
    liveTiles().erase(this);
    if (overlay_) {
        g_signal_handlers_disconnect_by_data(overlay_, this);
        if (gtk_widget_get_parent(picture_) == overlay_) {
            gtk_overlay_remove_overlay(GTK_OVERLAY(overlay_), picture_);
        }
        g_object_remove_weak_pointer(G_OBJECT(overlay_), reinterpret_cast<gpointer*>(&overlay_));
    }
    g_object_unref(picture_);
}

void GtkTileView::setFrame(const Frame& frame) {
    frame_ = frame;
    place();
}

void GtkTileView::setHidden(bool hidden) {
    hidden_ = hidden;
    gtk_widget_set_visible(picture_, !hidden);
}

void GtkTileView::setTouchable(bool touchable) {
    touchable_ = touchable;
    gtk_widget_set_can_target(picture_, touchable);
}

void GtkTileView::setImage(const platform::Picture& image) {
    // A picture that is not valid clears the tile instead of leaving the old image up.
    if (!image.isValid()) {
        gtk_picture_set_paintable(GTK_PICTURE(picture_), nullptr);
        return;
    }
    std::vector<std::uint8_t> rgba = image.bytes;
    if (image.format == platform::Picture::Format::BGRx) {
        // Blue and red change places and the unused fourth byte becomes full alpha: 10 20 30 0
        // turns into 30 20 10 255. Without the 255 the pixel could come out transparent.
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
            std::swap(rgba[i], rgba[i + 2]);
            rgba[i + 3] = 255;
        }
    }
    // g_bytes_new copies the pixels, so the local vector may go when this returns.
    GBytes* bytes = g_bytes_new(rgba.data(), rgba.size());
    GdkTexture* texture = gdk_memory_texture_new(image.width, image.height, GDK_MEMORY_R8G8B8A8,
                                                 bytes, std::size_t(image.width) * 4);
    g_bytes_unref(bytes);
    gtk_picture_set_paintable(GTK_PICTURE(picture_), GDK_PAINTABLE(texture));
    g_object_unref(texture);
}

void GtkTileView::setScreen(double x, double y, double pointScale) {
    screen() = {x, y, pointScale};
    for (GtkTileView* tile : liveTiles()) tile->place();
}

platform::QKTileView::Frame GtkTileView::placed() const {
    const Screen& s = screen();
    // With the screen at x 100 and 2 pixels per point, a frame at x 10 and 50 wide lies at 120 and
    // is 100 wide.
    return {s.x + frame_.x * s.pointScale, s.y + frame_.y * s.pointScale,
            frame_.width * s.pointScale, frame_.height * s.pointScale};
}

void GtkTileView::place() {
    if (overlay_) gtk_widget_queue_allocate(overlay_);
}

int GtkTileView::onChildPosition(GtkWidget* /*overlay*/, GtkWidget* widget, void* allocation,
                                 void* data) {
    auto* self = static_cast<GtkTileView*>(data);
    // Each tile has its own handler on the same overlay; FALSE passes other widgets on to the next
    // handler or the overlay's default placing.
    if (widget != self->picture_) return FALSE;
    const Frame at = self->placed();
    auto* rect = static_cast<GdkRectangle*>(allocation);
    rect->x = int(std::lround(at.x));
    rect->y = int(std::lround(at.y));
    // At least one pixel each way, so a tiny or empty frame still gets a usable allocation.
    rect->width = std::max(1, int(std::lround(at.width)));
    rect->height = std::max(1, int(std::lround(at.height)));
    return TRUE;
}

void GtkTileView::onReleased(GtkGesture* gesture, int /*presses*/, double x, double y, void* data) {
    auto* self = static_cast<GtkTileView*>(data);
    // Claimed before the checks below, so a release that turns out to be no tap is still taken
    // from other gestures.
    gtk_gesture_set_state(gesture, GTK_EVENT_SEQUENCE_CLAIMED);
    const double w = gtk_widget_get_width(self->picture_);
    const double h = gtk_widget_get_height(self->picture_);
    // Only a press let go on the tile is a tap.
    if (self->hidden_ || !self->touchable_ || !self->tap_ || x < 0 || y < 0 || x >= w || y >= h) {
        return;
    }
    if (self->beforeTap_) self->beforeTap_();
    self->tap_();
}

}  // namespace hosts
