#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "game/app/GameLayer.h"

namespace engine {
class Menu;
class MenuItem;
class MenuItemSprite;
class Scene;
}  // namespace engine

namespace game {

// Where the child picks one of the four characters: the cards fly in from below the
// bottom-left corner, turning upright and shrinking to their places around the centre; a tap
// on one plays one of the character's voice lines and, a quarter of a second later, enters the
// dressing room through the loading screen with a new game. The home button leads back to the
// title screen. The engine's frame and texture caches are emptied when the menu is built and
// again when it is freed. Main thread only.
class CharacterMenu : public GameLayer {
public:
    static constexpr const char* kSelectedEvent = "[In App] - Character Selected";
    static constexpr const char* kCardSlide = "card_slide.caf";
    static constexpr const char* kButtonPress = "button_press.caf";
    static constexpr const char* kRoomTone = "amb_roomtone.m4a";
    static constexpr double kHandOverDelay = 0.25;

    // Registers the menu under its scene name.
    static void registerScene();
    static std::shared_ptr<engine::Scene> scene();
    static std::shared_ptr<CharacterMenu> create();
    CharacterMenu() = default;
    ~CharacterMenu() override;

    void onEnterTransitionDidFinish() override;
    void showCards();
    void animateCard(engine::MenuItem& card, engine::Vec2 position, float time);
    void characterSelected(engine::MenuItem* sender);
    void goToTitleMenu(engine::MenuItem* sender);

    // 2 "guy", 3 "Sloth", 4 "Lynx", anything else "girl".
    static std::string getCharacterNameFromTag(std::int32_t tag);
    // One of the character's voice lines ("girl_4.caf"); "" for an unknown name.
    static std::string getSoundToCharacter(const std::string& name);
    // "" for an empty list.
    static std::string getRandomStringFromArray(const std::vector<std::string>& list);

    const std::shared_ptr<engine::Menu>& menu() const { return menu_; }
    const std::shared_ptr<engine::MenuItemSprite>& homeButton() const { return home_; }
    // The dealt cards, in the order they were dealt.
    const std::vector<std::shared_ptr<engine::MenuItemSprite>>& cards() const { return cards_; }

private:
    void init();

    std::shared_ptr<engine::Menu> menu_;
    std::shared_ptr<engine::MenuItemSprite> home_;
    std::vector<std::shared_ptr<engine::MenuItemSprite>> cards_;
    bool dealt_ = false;
    std::string voice_;  // the character's voice played on the pick
};

}  // namespace game
