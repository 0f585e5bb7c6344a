#pragma once

#include "content/ArtDocument.h"

namespace content {

// The title screen (background picture, title, play and parents buttons) and the character
// menu (background, home button, the four character cards).
void addTitleArt(Document& doc);

}  // namespace content
