#pragma once

namespace game {

// What is told, on the main thread, that a list of texture atlases is in the caches: the
// loading screen, waiting for the scene it builds.
class PreloadTarget {
public:
    virtual ~PreloadTarget() = default;
    virtual void preloadedTextures() = 0;
};

}  // namespace game
