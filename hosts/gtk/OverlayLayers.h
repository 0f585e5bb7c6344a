#pragma once

typedef struct _GtkWidget GtkWidget;

namespace hosts {

// The window's overlay holds everything over the game in one order, bottom to top, however
// late each part first shows: the game (its GL area and the platform views behind it), the
// promotion tile, then the parental gate and the in-app page in the order they came (a gate
// that a page asks for stands over that page, a page opened through the gate over the game),
// and the intro movie over all.
enum class OverlayLayer { Game = 0, Tile = 1, Dialog = 2, Movie = 3 };

// Adds `child` to `overlay` on top of its layer and under every higher one.
void addToOverlay(GtkWidget* overlay, GtkWidget* child, OverlayLayer layer);

}  // namespace hosts
