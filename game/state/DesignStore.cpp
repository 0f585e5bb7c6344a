/*
 * Copies a finished outfit into the game state field by field, turning cut indexes into names on
 * the way and settling the name a bare arm is kept under.
 */
#include "game/state/DesignStore.h"

namespace game {

std::string DesignStore::cutName(const PieceCut& cut) {
    // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
    return cut.shape >= 0 && cut.shape < int(cut.shapes.size()) ? cut.shapes[std::size_t(cut.shape)]
                                                                : std::string();
}

void DesignStore::keepOutfit(const Outfit& outfit) {
    state_.leftArmShape = outfit.leftArm.shape;
    state_.rightArmShape = outfit.rightArm.shape;
    state_.bodyShape = outfit.body.shape;
    state_.pantsShape = outfit.legs.shape;
    state_.slimPants = outfit.slimPants;

    // The index stored above is left as it is: with seven cuts, a shape of 7 stays 7, not visible,
    // under the name of cut 0. An empty list gives an empty name, since front() needs an element.
    auto sleeve = [](const PieceCut& cut, bool& visible, std::string& name) {
        visible = cut.shape >= 0 && cut.shape < int(cut.shapes.size());
        if (visible) {
            name = cutName(cut);
        } else {
            name = cut.shapes.empty() ? std::string() : cut.shapes.front();
        }
    };
    sleeve(outfit.leftArm, state_.leftArmIsVisible, state_.leftArmShapeName);
    sleeve(outfit.rightArm, state_.rightArmIsVisible, state_.rightArmShapeName);
    state_.bodyShapeName = cutName(outfit.body);
    state_.pantsShapeName = cutName(outfit.legs);

    state_.leftArmScaleY = outfit.leftArm.scaleY;
    state_.rightArmScaleY = outfit.rightArm.scaleY;
    state_.bodyScaleY = outfit.body.scaleY;
    state_.pantsScaleY = outfit.legs.scaleY;

    state_.shirtBodySize = outfit.shirtBodySize;
    state_.pantsSize = outfit.pantsSize;
    state_.leftArmSize = outfit.leftArmSize;
    state_.rightArmSize = outfit.rightArmSize;
    state_.armsSize = outfit.armsSize;
}

}  // namespace game
