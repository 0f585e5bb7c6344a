#pragma once

#include <string>
#include <vector>

namespace game {

// What a scene loads and lets go of, written once for both: its atlases, in the order they are
// preloaded, and its sound effects, which the sound engine keeps (preloaded or played) until
// they are unloaded.
struct SceneManifest {
    std::vector<std::string> atlases;
    std::vector<std::string> sounds;

    // The atlases but `kept`, in the manifest's order: what a way out unloads when the next
    // scene draws with the kept ones.
    std::vector<std::string> atlasesExcept(const std::vector<std::string>& kept) const;
    // Preloads, then unloads, every sound effect of the manifest.
    void preloadSounds() const;
    void unloadSounds() const;
};

}  // namespace game
