#include "hosts/gtk/OverlayLayers.h"

#include <gtk/gtk.h>

namespace hosts {

namespace {

constexpr const char* kLayerKey = "dressup-overlay-layer";

// Children added any other way count as the game's.
int layerOf(GtkWidget* child) {
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(child), kLayerKey));
}

}  // namespace

void addToOverlay(GtkWidget* overlay, GtkWidget* child, OverlayLayer layer) {
    g_object_set_data(G_OBJECT(child), kLayerKey, GINT_TO_POINTER(int(layer)));
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), child);
    // Overlay children are drawn, and take pointer events, in the order of the overlay's
    // children: the last on top.
    for (GtkWidget* sibling = gtk_widget_get_first_child(overlay); sibling;
         sibling = gtk_widget_get_next_sibling(sibling)) {
        if (sibling != child && layerOf(sibling) > int(layer)) {
            gtk_widget_insert_before(child, overlay, sibling);
            return;
        }
    }
}

}  // namespace hosts
