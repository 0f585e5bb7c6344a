#pragma once

#include "content/ArtDocument.h"

namespace content {

// Adds the art drawn by code to what the text files describe: the shelves, the dressing
// room, the title screen and the character menu. What the text art already names is kept.
void addRoomArt(Document& doc);

}  // namespace content
