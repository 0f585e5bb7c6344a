#include "game/state/GameManager.h"

#include "engine/Director.h"
#include "game/render/QKRenderUtils.h"
#include "game/state/WornAccessory.h"
#include "platform/app/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Log.h"

namespace game {

GameManager& GameManager::sharedManager() {
    // Never destroyed: its textures must not outlive the GL context at exit.
    static GameManager* manager = new GameManager;
    return *manager;
}

GameManager::GameManager() {
    if (engine::Director::current()) {
        QKRenderUtils::setupShaders();
    } else {
        platform::log("No director yet: the game's shaders are not built");
    }
    reset();
    // The launch count was already raised for this launch: 1 is the first.
    const auto* defaults = platform::Services::current().defaults;
    const std::int64_t launches = defaults ? defaults->integerForKey("number_of_launches") : 0;
    selectedFirstCharacter = launches < 2;
}

void GameManager::reset() {
    leftArmShape = rightArmShape = bodyShape = pantsShape = 0;
    leftArmScaleY = rightArmScaleY = bodyScaleY = pantsScaleY = 0;

    accessories.clear();
    decorationsBody.clear();
    decorationsLeftArm.clear();
    decorationsRightArm.clear();
    decorationsPants.clear();

    selectedWorkSurface = 1;
    selectedShelfPage = 0;

    draggablePatternShirtBody.reset();
    draggablePatternShirtArms.reset();
    draggablePatternPants.reset();
    oldShirtBodyPatterns.reset();
    oldShirtArmsPatterns.reset();
    oldPantsPatterns.reset();
    bodyShapeName.clear();
    leftArmShapeName.clear();
    rightArmShapeName.clear();
    pantsShapeName.clear();
    shirtBodyOutline.reset();
    shirtArmsOutline.reset();
    pantsOutline.reset();
    shirtBodyPattern.reset();
    shirtArmsPattern.reset();
    pantsPattern.reset();
    shirtBodySize = leftArmSize = rightArmSize = armsSize = pantsSize = engine::Size();

    characterName.clear();

    photoGarmentScale = 1;
    photoGarmentOffsetTop = 0;
}

void GameManager::saveAccessories(
    const std::map<std::string, std::shared_ptr<WornAccessory>>& worn) {
    std::vector<std::string> names;
    for (const auto& [type, item] : worn) {
        if (item) names.push_back(item->name());
    }
    accessories = std::move(names);
}

}  // namespace game
