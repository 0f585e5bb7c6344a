#pragma once

#include "game/characters/Head.h"

namespace game {

// The sloth: layout only.
class HeadSloth : public Head {
public:
    void initWithName(const std::string& name) override;
};

}  // namespace game
