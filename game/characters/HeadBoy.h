#pragma once

#include "game/characters/Head.h"

namespace game {

// The boy: layout only.
class HeadBoy : public Head {
public:
    void initWithName(const std::string& name) override;
};

}  // namespace game
