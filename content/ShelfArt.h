#pragma once

#include "content/ArtDocument.h"

namespace content {

// The shelves' art: the page dots, the workbench's fabric strips and decoration boxes, the
// accessory shelf's wooden tiles.
void addShelfArt(Document& doc);

}  // namespace content
