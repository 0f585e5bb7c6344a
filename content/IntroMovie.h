#pragma once

#include "content/ArtDocument.h"

namespace content {

// The intro movie: a sting of a few seconds in which the title drops onto its sunny
// background and the four friends' cards pop up, drawn from the title screen's own frames
// ("intromovie.mp4" for phones, "intromovie-hd2.mp4" for tablets at scale 2). Needs the
// title art in the document first.
void addIntroMovie(Document& doc);

}  // namespace content
