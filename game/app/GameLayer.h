#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/nodes/LayerColor.h"
#include "game/shelves/ShelfRoom.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/RunLoop.h"

namespace engine {
class GestureRecognizer;
class LongPressGestureRecognizer;
class Menu;
class MenuItem;
class MenuItemSprite;
class PanGestureRecognizer;
class Scene;
class Sprite;
class TapGestureRecognizer;
}  // namespace engine

namespace game {

class GarmentContainer;
class PreloadTarget;
class QKAsyncTextureLoader;
struct SceneManifest;
class Shelf;
class ShelfItem;
class UserInteraction;
class WorkSurface;

// The base of the game's scene layers: a colour layer with the scene's paged shelf and gesture
// router, the recognisers that feed the router, a guard against a second press of a scene's
// buttons, and the sprite sheets the scene loaded, which leave the frame cache with it. It is
// its shelf items' room: they are lifted into it and lie among the router's loose items.
//
// Everything the layer registers ends with it: its recognisers leave the director's view and
// its observers and delayed calls are removed when it leaves the stage or is freed.
class GameLayer : public engine::LayerColor, public virtual ShelfRoom {
public:
    static constexpr double kLongPressDuration = 0.3;

    GameLayer();
    ~GameLayer() override;

    // A transparent layer (the title screen, the character menu).
    static std::shared_ptr<GameLayer> create();
    // The colour layer over the whole screen (the dressing room, the workbench).
    static std::shared_ptr<GameLayer> create(engine::Color4B color);
    void initWithColor(engine::Color4B color);

    // The subclass sets the shelf and the router (one made for that shelf) before calling it.
    // Makes the tap, pan and long-press recognisers, with the router as target and delegate,
    // and attaches them to the director's view in that order. Without a router it does nothing.
    virtual void setupGestures();
    // Takes the layer's recognisers off the director's view (scenes do it before they leave).
    void removeGestureRecognizers();

    void onExit() override;

    // Resolves the sheet's name for the device, adds its frames to the frame cache under that
    // name and remembers it. A sheet that cannot be read is logged and not remembered.
    void loadSpriteFrames(const std::string& sheetName);
    // Removes the frames of every sheet loaded through loadSpriteFrames, in order.
    void unloadAllSpriteFrames();
    const std::vector<std::string>& loadedSpriteFrames() const { return loadedSpriteFrames_; }
    // What a scene loads and lets go of goes through its manifest, in one of two ways. Either
    // way the layer holds the manifest's sound effects from now until it is freed (the sound
    // engine counts holders, so a layer lets go of its own hold only), and scenes keep their
    // manifests as static data, which outlives every layer.
    //
    // A light scene (the title, the character menu): the sprite sheets are loaded at once
    // through loadSpriteFrames and leave with the layer, before its sounds.
    void useManifest(const SceneManifest& manifest);
    // A scene the loading screen builds: its atlases, after `alsoLoad` (art it draws besides its
    // own, such as the figure's), are what preloadManifest loads. Which atlases leave the caches
    // with the layer its way out chooses (unloadWhenFreed): the next scene may draw with some.
    void useLoadedManifest(const SceneManifest& manifest, std::vector<std::string> alsoLoad = {});
    // Loads texturesToLoad() in order and tells `target` once, when they are in: the scene's
    // part of the loading screen's preload.
    void preloadManifest(const std::shared_ptr<PreloadTarget>& target);
    // The atlases that leave the texture and frame caches when the layer is freed, in order.
    void unloadWhenFreed(std::vector<std::string> atlases);
    const std::vector<std::string>& texturesToLoad() const { return texturesToLoad_; }
    const std::vector<std::string>& texturesToUnload() const { return texturesToUnload_; }
    // A sprite of the cached frame of that name; null, with a log line, when there is none.
    static std::shared_ptr<engine::Sprite> frameSprite(const std::string& frameName);
    // The same, or an empty sprite in its place (with the log line), for art the scene places
    // and moves whether or not its frame was there.
    static std::shared_ptr<engine::Sprite> frameSpriteOrBlank(const std::string& frameName);

    // A button of two cached frames, `pressed` shown while a finger is on it (the normal frame
    // again when there is no `pressed` frame). `action` runs only while the layer lives. Null,
    // with a log line, when the normal frame is missing.
    using ButtonAction = std::function<void(engine::MenuItem*)>;
    std::shared_ptr<engine::MenuItemSprite> imageButton(const std::string& normal,
                                                        const std::string& pressed,
                                                        ButtonAction action);
    // The same from image files of the bundle rather than sheet frames (art a scene draws before
    // or without its sheets): each name is resolved for the device, a missing `pressed` file
    // falls back to the normal image. Null, with a log line, when the normal file is missing.
    // Named as `ImageFile{"name"}`. It needs no layer, so `action` runs whenever the button is
    // pressed: an action that reaches a layer checks that the layer lives.
    struct ImageFile {
        std::string name;
    };
    static std::shared_ptr<engine::MenuItemSprite> imageButton(const ImageFile& normal,
                                                               const ImageFile& pressed,
                                                               ButtonAction action);
    // A menu of that one button, the menu at the layer's origin and the button at `position`;
    // an empty menu when there is no button.
    static std::shared_ptr<engine::Menu> menuWith(
        const std::shared_ptr<engine::MenuItemSprite>& button, engine::Vec2 position);

    // Set by a scene when a button starts something that must not start twice; its button
    // handlers do nothing while it is set.
    bool pressedMenuButton() const { return pressedMenuButton_; }
    void setPressedMenuButton(bool pressed) { pressedMenuButton_ = pressed; }

    // Every way out of a scene. beginLeaving starts one: false, doing nothing, when one has
    // started already; otherwise it sets the press guard and disables the pressed menu.
    bool beginLeaving(engine::Menu* pressedMenu = nullptr);
    // Fades through `colour` to the scene, as every scene leaves; false, doing nothing, without
    // a director or a scene.
    static constexpr float kFadeTime = 0.3f;
    static bool fadeTo(std::shared_ptr<engine::Scene> scene, engine::Color3B colour = {0, 0, 0});
    // After `delay` seconds (at once for none), fades to the scene `next` makes then (the next
    // scene is made only as this one goes: making it may empty the caches this one draws from).
    using SceneMaker = std::function<std::shared_ptr<engine::Scene>()>;
    void leaveTo(SceneMaker next, double delay, engine::Color3B colour = {0, 0, 0});

    const std::shared_ptr<Shelf>& shelf() const override { return shelf_; }
    void setShelf(std::shared_ptr<Shelf> shelf) { shelf_ = std::move(shelf); }
    const std::shared_ptr<UserInteraction>& userInteraction() const { return userInteraction_; }
    void setUserInteraction(std::shared_ptr<UserInteraction> router);
    const std::shared_ptr<engine::TapGestureRecognizer>& tapGr() const { return tapGr_; }
    const std::shared_ptr<engine::PanGestureRecognizer>& dragGr() const { return dragGr_; }
    const std::shared_ptr<engine::LongPressGestureRecognizer>& longPressGr() const {
        return longPressGr_;
    }

    // The room of the layer's shelf items: the layer itself, and its router's loose items.
    engine::Node& liftNode() override { return *this; }
    bool addLooseItem(const std::shared_ptr<ShelfItem>& item, bool atBottom) override;
    void removeLooseItem(const ShelfItem* item) override;
    bool hasLooseItem(const ShelfItem* item) const override;
    void sortLooseItems() override;

    // A scene on its way out, its recognisers gone, lets go of the items a finger still holds
    // (no finger will now), then runs `then` once every drop has settled. It looks again every
    // 0.05 s; after `attemptsLeft` looks it logs and runs `then` anyway.
    static constexpr int kSettleAttempts = 40;
    void letGoOfLiftedItems(std::function<void()> then, int attemptsLeft = kSettleAttempts);

    // Registrations that end with the layer, through the node's registrations(): a
    // recogniser added here goes on the director's view at once; when the layer leaves the
    // stage, or is freed, the recognisers, observers and delayed calls end for good.
    void addGestureRecognizer(const std::shared_ptr<engine::GestureRecognizer>& recognizer);
    void addObserver(const std::string& name, platform::NotificationCenter::Handler handler);
    platform::RunLoop::CallId callAfter(double seconds, std::function<void()> fn);
    void cancelCall(platform::RunLoop::CallId id);

protected:
    // Whether a drop the scene saves is still landing, past what the base layer sees (a lifted
    // item in the layer): the workbench's prints become their boards' a moment after landing.
    virtual bool dropStillLanding() const { return false; }

private:
    void holdSounds(const SceneManifest& manifest);
    void endRegistrations();
    void waitForLiftedItems(std::function<void()> then, int attemptsLeft);
    bool hasLiftedItem() const;

    std::shared_ptr<Shelf> shelf_;
    std::shared_ptr<UserInteraction> userInteraction_;
    std::shared_ptr<engine::TapGestureRecognizer> tapGr_;
    std::shared_ptr<engine::PanGestureRecognizer> dragGr_;
    std::shared_ptr<engine::LongPressGestureRecognizer> longPressGr_;
    std::vector<std::string> loadedSpriteFrames_;
    const SceneManifest* manifest_ = nullptr;
    std::vector<std::string> texturesToLoad_;
    std::vector<std::string> texturesToUnload_;
    std::unique_ptr<QKAsyncTextureLoader> textureLoader_;
    bool pressedMenuButton_ = false;
};

}  // namespace game
