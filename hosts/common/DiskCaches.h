#pragma once

#include <string>

namespace hosts {

// The GL driver keeps compiled shaders on disk and GStreamer's code generator maps files for
// the code it makes; both write into memory-mapped files, and on a full disk the first write
// ends the process with SIGBUS. Before either starts, each of their folders is asked to take a
// write; where one cannot, that cache is switched off through its environment variable, with
// one log line. A switch the player set already is left as it is.
void turnOffDiskCachesWithoutRoom();

// Whether a file of a megabyte could be made in `folder` now (or, while it is not made yet, in
// the nearest folder above it).
bool canTakeAWrite(const std::string& folder);

}  // namespace hosts
