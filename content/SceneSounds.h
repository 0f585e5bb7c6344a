#pragma once

#include <string>

#include "content/ArtDocument.h"

namespace content {

// The title screen's, character menu's and dressing room's sound effects (the maker's sound
// logo, the doorbell, button presses, the card deal, the shelf's open, close and browse) and
// the room tone's loop. A sound the text art already has is left to it. False, with `error`,
// only when a recipe here is faulty.
bool addSceneSounds(Document& doc, std::string& error);

}  // namespace content
