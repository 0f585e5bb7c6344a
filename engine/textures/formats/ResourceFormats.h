#pragma once

#include <optional>
#include <string>

#include "engine/textures/Image.h"

namespace engine {

// Installs the readers of the content bundle's files into the engine: the device lookup of
// resolution variants as the texture cache's path resolver, the image reader (PVR files and
// their ".pvr.ccz"/".pvr.gz" wrappers by name, PNG and JPEG otherwise) and the sprite-sheet
// reader. Start-up calls it once, before any scene loads art.
void installResourceFormats();

// The image reader installed above; safe to call from any thread.
std::optional<Image> readResourceImage(const std::string& path);

}  // namespace engine
