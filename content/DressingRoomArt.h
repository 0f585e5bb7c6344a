#pragma once

#include "content/ArtDocument.h"

namespace content {

// The dressing room: back, middle and front backgrounds, the curtain, the workbench box, the
// accessory box with its lid, and the corner buttons.
void addDressingRoomArt(Document& doc);

}  // namespace content
