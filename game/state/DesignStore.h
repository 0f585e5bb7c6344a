#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "game/state/GameManager.h"

namespace game {

// The outfit the dressing room hands the workbench and its own next visit through the game
// state, as plain records: cuts, names, lengths and sizes. The nodes stay the scenes': the
// workbench's DesignKeeper reads the figure and the boards, keeps what they carry and puts it
// back. Main thread only.
class DesignStore {
public:
    explicit DesignStore(GameManager& state = GameManager::sharedManager()) : state_(state) {}

    // One garment piece as the room leaves it: its cut (an index into its cuts; out of range
    // for a bare arm) and the settled length of its stretchable middle.
    struct PieceCut {
        int shape = 0;
        std::vector<std::string> shapes;
        float scaleY = 1;
    };
    struct Outfit {
        PieceCut body, leftArm, rightArm, legs;
        bool slimPants = false;
        engine::Size shirtBodySize, pantsSize, leftArmSize, rightArmSize, armsSize;
    };
    // The cut's name; "" for a cut out of range.
    static std::string cutName(const PieceCut& cut);
    // Keeps the outfit's cuts, names, lengths and sizes. A bare arm is kept as not visible
    // under the first sleeve cut's name.
    void keepOutfit(const Outfit& outfit);

private:
    GameManager& state_;
};

}  // namespace game
