#pragma once

#include <string>

#include "content/ArtDocument.h"

namespace content {

// Adds the art drawn by code to what the text files describe: the shelves, the dressing
// room, the title screen and the character menu, and their sounds. What the text art already
// names is kept. False, with `error`, when a recipe of its own is faulty.
bool addRoomArt(Document& doc, std::string& error);

}  // namespace content
