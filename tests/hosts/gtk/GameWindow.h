#pragma once

#include <gtk/gtk.h>

namespace testsupport {

// A window laid out as the game's: an overlay over a stand-in for the game of `width` x
// `height` pixels, presented. The overlay is where the hosts put their widgets.
struct GameWindow {
    GtkWidget* window = nullptr;
    GtkWidget* overlay = nullptr;
};

inline GameWindow presentGameWindow(int width, int height) {
    GameWindow w;
    w.window = gtk_window_new();
    w.overlay = gtk_overlay_new();
    GtkWidget* game = gtk_fixed_new();
    gtk_widget_set_size_request(game, width, height);
    gtk_overlay_set_child(GTK_OVERLAY(w.overlay), game);
    gtk_window_set_child(GTK_WINDOW(w.window), w.overlay);
    gtk_window_present(GTK_WINDOW(w.window));
    return w;
}

}  // namespace testsupport
