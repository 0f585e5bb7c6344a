/*
 * Clears the state shared by the scenes and deals a new game into it. resetGame runs the two steps
 * in order: reset empties the outfit, then setupGame draws cuts and colours by name, turns the
 * cuts into catalogue indexes and has the caller's maker produce the textures. setupGame clears
 * nothing itself, so decorations and accessories would survive a call without reset. The maker for
 * stored photos is kept outside the instances.
 */
#include "game/state/GameManager.h"

#include <algorithm>
#include <map>

#include "engine/base/Random.h"
#include "game/state/Launches.h"
#include "game/state/WornAccessory.h"
#include "platform/app/Services.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace game {

namespace {

// The cuts a starting outfit may get, and its colours.
const std::vector<std::string> kStartingSleeves{"sleeve_bishop", "sleeve_frenchCuff",
                                                "sleeve_rolledUp", "sleeve_round", "sleeve_slim"};
// Names in the starting cut lists must also stand in the matching catalogue, where setupGame looks
// up their index; the order here is free.
const std::vector<std::string> kStartingTops{"top_a-shaped", "top_balloon", "top_tee",  "top_round",
                                             "top_sharp",    "top_tank",    "top_shirt"};
const std::vector<std::string> kStartingPants{"pants_baggy", "pants_bellBottoms", "pants_puff",
                                              "pants_ruffEdges", "pants_tight"};
const std::vector<std::string> kShirtColours{"color_green",  "color_orange", "color_pink",
                                             "color_purple", "color_red",    "color_yellow"};
const std::vector<std::string> kPantsColours{"color_navy", "color_blue", "color_grey"};

const std::string& draw(const std::vector<std::string>& names) {
    return names[engine::Random::index(static_cast<std::uint32_t>(names.size()))];
}

// A name that is missing gives the catalogue's size, which for sleeves means the bare arm.
// "top_tee" is third among the starting tops but gives 7, its place in upperBodyShapes.
std::int32_t indexOf(const std::vector<std::string>& catalogue, const std::string& name) {
    return static_cast<std::int32_t>(std::find(catalogue.begin(), catalogue.end(), name) -
                                     catalogue.begin());
}

// Made on first use, so a maker can be registered before any GameManager exists; one maker serves
// every instance.
GameManager::PhotoPrintMaker& photoPrintMaker() {
    static GameManager::PhotoPrintMaker maker;
    return maker;
}

}  // namespace

GameManager& GameManager::sharedManager() {
    // Never destroyed: its textures must not outlive the GL context at exit.
    static GameManager* manager = new GameManager;
    return *manager;
}

GameManager::GameManager() {
    reset();
    // The launch count was already raised for this launch: 1 is the first.
    selectedFirstCharacter = Launches::isFirst();
}

void GameManager::reset() {
    // Index 0 is the first cut of each catalogue, not the absence of one.
    leftArmShape = rightArmShape = bodyShape = pantsShape = 0;
    leftArmScaleY = rightArmScaleY = bodyScaleY = pantsScaleY = 0;

    accessories.clear();
    decorationsBody.clear();
    decorationsLeftArm.clear();
    decorationsRightArm.clear();
    decorationsPants.clear();

    selectedWorkSurface = 1;
    selectedShelfPage = 0;

    // Only this state's references are dropped; a texture or item still held elsewhere lives on.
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

void GameManager::resetGame(const PatternMaker& makePattern) {
    reset();
    setupGame(makePattern);
}

void GameManager::setupGame(const PatternMaker& makePattern) {
    const std::string& sleeve = draw(kStartingSleeves);
    const std::string& top = draw(kStartingTops);
    const std::string& pants = draw(kStartingPants);
    leftArmShape = rightArmShape = indexOf(armShapes, sleeve);
    bodyShape = indexOf(upperBodyShapes, top);
    pantsShape = indexOf(pantShapes, pants);
    leftArmScaleY = rightArmScaleY = 3.0f;
    bodyScaleY = 4.0f;
    pantsScaleY = 8.0f;
    const std::string& shirtColour = draw(kShirtColours);
    // The random cuts are replaced by sleeve index 1, top 4 and pants 3, while the colours stay
    // random. reset() leaves the flag alone, so further new games in the same run get this outfit
    // too unless the flag is cleared elsewhere.
    if (selectedFirstCharacter) {
        leftArmShape = rightArmShape = indexOf(armShapes, "sleeve_rolledUp");
        bodyShape = indexOf(upperBodyShapes, "top_tank");
        pantsShape = indexOf(pantShapes, "pants_tight");
        leftArmScaleY = rightArmScaleY = 3.7f;
        bodyScaleY = 4.0f;
        pantsScaleY = 9.0f;
    }

    // The shirt body and the sleeves share the colour, each with a texture of its own.
    const std::string& pantsColour = draw(kPantsColours);
    // With an empty maker the patterns become null; calling an empty std::function would throw.
    auto pattern = [&](const std::string& colour) {
        return makePattern ? makePattern(colour) : nullptr;
    };
    auto body = pattern(shirtColour);
    auto arms = pattern(shirtColour);
    auto legs = pattern(pantsColour);
    // Each board's base pattern is the very texture the garment wears, until the workbench
    // replaces either.
    oldShirtBodyPatterns = shirtBodyPattern = body;
    oldShirtArmsPatterns = shirtArmsPattern = arms;
    oldPantsPatterns = pantsPattern = legs;

    const auto* files = platform::Services::current().files;
    // Without a file service or a stored photo, latestPhotoPattern keeps what it held, as reset()
    // does not clear it.
    if (files && platform::Files::exists(files->documentsFile("latest_photo_pattern.png"))) {
        if (const auto& make = photoPrintMaker()) {
            latestPhotoPattern = make("photopattern_thumb.png", "pattern_color_button_shadow.png",
                                      "latest_photo_pattern.png");
        } else {
            platform::logDebug("Game", "The stored fabric photo waits for the photo print");
        }
    }
}

void GameManager::setPhotoPrintMaker(PhotoPrintMaker maker) {
    photoPrintMaker() = std::move(maker);
}

void GameManager::saveAccessories(
    const std::map<std::string, std::shared_ptr<WornAccessory>>& worn) {
    // Types with nothing worn are skipped: a null "glasses" and a worn "hat" leave one name, the
    // hat's. The previous list is replaced even when the new one is empty.
    std::vector<std::string> names;
    for (const auto& [type, item] : worn) {
        if (item) names.push_back(item->name());
    }
    accessories = std::move(names);
}

}  // namespace game
