/*
 * Collects outfit options into fields, then copies the cuts into the shared game state, so options
 * must be taken before the outfit is worn.
 */
#include "tools/preview_support/PreviewOutfit.h"

#include <cstdlib>

#include "game/state/GameManager.h"

namespace tools {

bool PreviewOutfit::take(const std::string& option, const std::function<std::string()>& next) {
    if (option == "--slim") {
        slim = true;
        return true;
    }
    // One pointer picks the field, so --left 2 sets left to 2; null leaves `next` uncalled and the
    // value unread.
    int* cut = option == "--body"    ? &body
               : option == "--left"  ? &left
               : option == "--right" ? &right
               : option == "--pants" ? &pants
                                     : nullptr;
    if (!cut) return false;
    *cut = std::atoi(next().c_str());
    return true;
}

void PreviewOutfit::wear(float length) const {
    auto& state = game::GameManager::sharedManager();
    state.bodyShape = body;
    state.leftArmShape = left;
    state.rightArmShape = right;
    state.pantsShape = pants;
    state.leftArmScaleY = state.rightArmScaleY = length > 0 ? length : 3;
    state.bodyScaleY = length > 0 ? length : 4;
    state.pantsScaleY = length > 0 ? length : 8;
}

}  // namespace tools
