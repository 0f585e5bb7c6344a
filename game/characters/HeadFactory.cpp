/*
 * Picks one of four head classes by a case-sensitive name and runs its layout before handing it
 * out.
 */
#include "game/characters/HeadFactory.h"

#include "game/characters/HeadBoy.h"
#include "game/characters/HeadGirl.h"
#include "game/characters/HeadLynx.h"
#include "game/characters/HeadSloth.h"
#include "platform/log/Log.h"

namespace game {

std::shared_ptr<Head> HeadFactory::getCharacterWithName(const std::string& name) {
    std::shared_ptr<Head> head;
    if (name == "girl") {
        head = std::make_shared<HeadGirl>();
    } else if (name == "guy") {
        head = std::make_shared<HeadBoy>();
    } else if (name == "Sloth") {
        head = std::make_shared<HeadSloth>();
    } else if (name == "Lynx") {
        head = std::make_shared<HeadLynx>();
    } else {
        platform::logWarning("Game", "No head for the character \"%s\"", name.c_str());
        return nullptr;
    }
    // A virtual call, so the chosen kind's own layout runs. postInit is not called here, since the
    // girl's needs a parent first.
    head->initWithName(name);
    return head;
}

}  // namespace game
