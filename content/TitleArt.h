#pragma once

#include <cairo.h>

#include "content/ArtDocument.h"

namespace content {

// The title screen (background picture, title, play and parents buttons) and the character
// menu (background, home button, the four character cards).
void addTitleArt(Document& doc);

// The program's icon, `size` pixels square at the origin: the girl's photo from her card in the
// character menu, on a rounded tile.
void drawAppIcon(cairo_t* cr, const Document& doc, double size);

}  // namespace content
