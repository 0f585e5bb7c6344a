#pragma once

namespace engine {
class Node;
}

namespace testsupport {

// Checks each visible sprite under `root` that draws without blending: its art has no
// transparent pixel and it covers the whole window (what makes skipping what lies under it
// pay). Answers how many there were.
int expectOpaqueArtCoversTheWindow(const engine::Node& root);

}  // namespace testsupport
