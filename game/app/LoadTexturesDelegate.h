#pragma once

#include <memory>

namespace game {

class PreloadTarget;

// What every scene layer the loading screen builds adopts, in the order the loading screen
// uses it.
class LoadTexturesDelegate {
public:
    virtual ~LoadTexturesDelegate() = default;
    // Starts loading what the scene needs and, once all of it is in, tells `target` once, on
    // the main thread (through QKAsyncTextureLoader, or at once when there is nothing to load).
    virtual void preloadTexturesWithTarget(const std::shared_ptr<PreloadTarget>& target) = 0;
    // Builds the rest of the scene, now that its textures are in the caches.
    virtual void postInit() = 0;
};

}  // namespace game
