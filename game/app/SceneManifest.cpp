/*
 * Filters a scene's atlases against a list to keep, and passes its sound effects one by one to the
 * shared sound engine.
 */
#include "game/app/SceneManifest.h"

#include <algorithm>

#include "platform/sound/SoundEngine.h"

namespace game {

// With atlases A, B, C and kept B, D the answer is A, C.
std::vector<std::string> SceneManifest::atlasesExcept(const std::vector<std::string>& kept) const {
    std::vector<std::string> out;
    for (const auto& atlas : atlases) {
        if (std::find(kept.begin(), kept.end(), atlas) == kept.end()) out.push_back(atlas);
    }
    return out;
}

void SceneManifest::preloadSounds() const {
    auto& sound = platform::SoundEngine::shared();
    for (const auto& effect : sounds) sound.preloadEffect(effect);
}

void SceneManifest::unloadSounds() const {
    auto& sound = platform::SoundEngine::shared();
    for (const auto& effect : sounds) sound.unloadEffect(effect);
}

}  // namespace game
