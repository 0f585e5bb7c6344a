#pragma once

#include "content/ArtDocument.h"

namespace content {

// The dressing room: back, middle and front backgrounds, the curtain, the workbench box, the
// accessory box with its lid, and the corner buttons.
void addDressingRoomArt(Document& doc);
// The character photo scene: the mask around the square photo area, the shutter and back
// buttons with their pressed images, and the game's logo stamped on each photo.
void addCharacterPhotoArt(Document& doc);
// The fabric camera's masks and first-visit pictures.
void addFabricCameraArt(Document& doc);

}  // namespace content
