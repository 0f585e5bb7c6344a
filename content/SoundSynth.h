#pragma once

#include <string>
#include <vector>

#include "content/ArtDocument.h"

namespace content {

// Synthesises a sound from its recipe: mono samples scaled so that the loudest is `peak`.
// A one-shot fades in and out to silence. A looping sound has no envelope and every
// component repeats a whole number of times in its length, so that its end runs into its
// start without a click; a recipe that cannot loop that way is refused with `error`.
std::vector<float> synthesize(const Sound& sound, std::string& error);

}  // namespace content
