#pragma once

#include <memory>

#include "game/app/GameLayer.h"

namespace engine {
class Menu;
class MenuItem;
class MenuItemSprite;
class Scene;
class Sprite;
}  // namespace engine
namespace platform {
class SoundSource;
}

namespace game {

// The title screen: the background picture, the title dropping in with a squash and an
// elastic bounce, the play button that grows into place and pulses, the parents button in
// the top-left corner, the maker's sound logo and the looping room tone. Play spins the button
// away and fades to the character menu. Built at launch, before the intro movie plays, and
// again by the character menu's home button. Main thread only.
class MainMenuLayer : public GameLayer {
public:
    static constexpr int kPulseTag = 15;
    static constexpr const char* kSoundLogo = "mivo_quilan_sound_logo.caf";
    static constexpr const char* kRoomTone = "amb_roomtone.m4a";
    static constexpr const char* kDoorbell = "doorbell.caf";
    static constexpr const char* kDetailOpen = "detail_open.caf";
    static constexpr const char* kParentsClickEvent = "For Parents - Clicks Home Screen Icon";
    static constexpr const char* kGateEvent = "Lock Screen - Impression";
    // The address of the page for parents, opened once the parental gate lets them through.
    static constexpr const char* kParentsPageSetting = "parents_page_url";

    // Registers the title under its scene name.
    static void registerScene();
    // A new scene holding a new title layer.
    static std::shared_ptr<engine::Scene> scene();
    static std::shared_ptr<MainMenuLayer> create();
    MainMenuLayer() = default;
    ~MainMenuLayer() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    void playGame(engine::MenuItem* sender);
    void forParents();
    void animatePlayButton();
    // The cross-promotion tile in the bottom-right corner, through the launch's service.
    void showPromoTile(float delay);
    void hidePromoTile();
    // The pause and resume below, run while an in-app page covers the title screen.
    void addSpriggleObservers();
    void removeSpriggleObservers();
    // What the cross-promotion service runs while an in-app page covers the game.
    void pauseEngine();
    void resumeEngine();
    void stopAnimation();
    void applicationWillResignActive();
    void applicationDidBecomeActive();

    const std::shared_ptr<engine::MenuItemSprite>& playButton() const { return playButton_; }
    const std::shared_ptr<engine::MenuItemSprite>& parents() const { return parents_; }
    const std::shared_ptr<engine::Menu>& menu() const { return menu_; }
    const std::shared_ptr<engine::Sprite>& background() const { return background_; }
    const std::shared_ptr<engine::Node>& titleHolder() const { return titleHolder_; }
    const std::shared_ptr<engine::Sprite>& title() const { return title_; }
    const std::shared_ptr<platform::SoundSource>& bgSound() const { return bgSound_; }
    bool backgroundMusicStarted() const { return backgroundMusicStarted_; }

private:
    void init();
    void showParentsButtonFromSettings();

    std::shared_ptr<engine::MenuItemSprite> playButton_, parents_;
    std::shared_ptr<engine::Menu> menu_;
    std::shared_ptr<engine::Sprite> background_, title_;
    std::shared_ptr<engine::Node> titleHolder_;
    std::shared_ptr<platform::SoundSource> bgSound_;
    bool backgroundMusicStarted_ = false;
    bool built_ = false;
    platform::RunLoop::CallId pendingStop_ = 0;
};

}  // namespace game
