#pragma once

#include <string>

#include "content/Painter.h"

namespace content {

// A baseline JPEG of an opaque picture (anything see-through is laid on white first).
bool writeJpeg(const std::string& path, const Bitmap& bitmap, std::string& error, int quality = 90);

}  // namespace content
