#pragma once

#include <memory>

#include "engine/nodes/Scene.h"

namespace game {

// What the game shows at launch until the intro movie and the title screen exist: a
// backdrop and the game's shirt emblem, gently turning.
class FirstScene {
public:
    static std::shared_ptr<engine::Scene> scene();
};

}  // namespace game
