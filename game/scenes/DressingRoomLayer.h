#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/GestureRecognizer.h"
#include "game/app/GameLayer.h"
#include "game/app/LoadTexturesDelegate.h"
#include "game/scenes/AccessoryCatalogue.h"
#include "game/shelves/AccessoryRoom.h"

namespace engine {
class Menu;
class MenuItem;
class Scene;
class Sprite;
class Texture2D;
}  // namespace engine

namespace game {

class Character;
class ShelfItemAccessory;
class DressingRoomHints;
class FramedPicture;
class RoomBackdrop;

// The dressing room: the dressed figure between the room's background layers and curtain, the
// workbench box at the lower left, the accessory box at the lower right and the buttons to the
// character menu, the framed picture and the photo scene. Built only by the loading screen,
// under the scene name "DressingRoom". Main thread only.
class DressingRoomLayer : public GameLayer,
                          public LoadTexturesDelegate,
                          public engine::GestureRecognizerDelegate,
                          public AccessoryRoom {
public:
    static constexpr engine::Color4B kColor{170, 190, 210, 255};
    // Z orders on the layer, back to front.
    static constexpr int kBackgroundBackZ = 0;
    static constexpr int kBackgroundMiddleZ = 1;
    static constexpr int kBackgroundFrontZ = 3;
    static constexpr int kButtonsZ = 50;
    // In the front background, back to front: the workbench box, the curtain and the accessory
    // box's back (with the shelf), its front, the first visit's veil and the figure.
    static constexpr int kWorkBenchBoxZ = 1;
    static constexpr int kCurtainZ = 2;
    static constexpr int kAccessoriesBoxBackZ = 2;
    static constexpr int kAccessoriesBoxFrontZ = 10;
    static constexpr int kVeilZ = 29;
    static constexpr int kFigureZ = 30;
    // In the accessory box, back to front: the box's back, then the shelf, the box's front and
    // its lid.
    static constexpr int kBoxBackZ = 11;
    static constexpr int kBoxPartsZ = 12;

    // Registers the room with the loading screen.
    static void registerScene();

    // With the game state's three pattern textures.
    static std::shared_ptr<DressingRoomLayer> layerWithCharacter(const std::string& name);
    static std::shared_ptr<DressingRoomLayer> initWithCharacter(
        const std::string& name, std::shared_ptr<engine::Texture2D> shirtBodyPattern,
        std::shared_ptr<engine::Texture2D> shirtArmsPattern,
        std::shared_ptr<engine::Texture2D> pantsPattern);
    DressingRoomLayer();
    ~DressingRoomLayer() override;

    void preloadTexturesWithTarget(const std::shared_ptr<PreloadTarget>& target) override;
    void postInit() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // ---- Touches on the figure, after the router has declined them
    void setupGestures() override;
    bool shouldBegin(engine::GestureRecognizer& recognizer) override;
    // Whether a touch at the world point may reach the figure: not in the corners of the boxes.
    bool pointIsOutsideBoxCorners(engine::Vec2 world) const;
    void singleTap(engine::GestureRecognizer& recognizer);
    void drag(engine::GestureRecognizer& recognizer);
    // One report of a pan on the figure: its translation (view points, y down) and state.
    void dragWithTranslation(engine::Vec2 translation, engine::GestureState state);
    void checkIfPantsShouldShrink();

    // ---- Boxes and buttons
    void showAccessories(engine::MenuItem* item = nullptr);
    void hideAccessories(engine::MenuItem* item = nullptr);
    // ---- Accessories
    void loadAccessories();
    // Null, logged, for a key the catalogue lacks or while there is no figure.
    std::shared_ptr<ShelfItemAccessory> createAccessoryWithName(const std::string& key);
    void returnAccessoryToShelf(ShelfItemAccessory& item) override;
    // An accessory let go over the shelf: the head sees it off, or not, and its face rests.
    void shelfItemReturning(ShelfItem& item) override;
    void restoreSavedAccessories();
    // The ways out: the character menu a moment after the button's sound, the workbench after
    // its box has bounced, the photo scene at once.
    static constexpr double kMenuHandOver = 0.25, kBenchHandOver = 0.3;
    void goToCharacterMenu(engine::MenuItem* item);
    void goToWorkBench(engine::MenuItem* item);
    void prepareToLeaveScene();
    void pressedCameraButton(engine::MenuItem* item);
    // The camera permission's answer; it may come late, after another way out has started.
    void cameraAccessGranted();
    void goToCameraView();
    void pressedScreenshotButton(engine::MenuItem* item);
    // The first visit's demonstration; at most once a run, then the room is usable.
    void showFirstTimeHints();
    void disableGestures();
    // Keeps the figure's outfit, accessories and decorations in the game state.
    void saveCharacterSettings();

    // ---- Fields
    const std::shared_ptr<Character>& character() const override { return character_; }
    // The room's nodes and the figure's recognisers, for the helpers that arrange them (the
    // accessory box, the demonstration, the framed picture) and for tests to look at.
    struct Parts {
        std::shared_ptr<engine::Node> backgroundBack, backgroundMiddle, backgroundFront;
        std::shared_ptr<engine::Sprite> curtain;
        // The accessory box: its back (with the shelf) and front, the button that opens it in
        // its container and the one that closes it, the lid and the box's back picture.
        std::shared_ptr<engine::Node> accessoriesBoxFront, accessoriesBoxBack, showAccContainer;
        std::shared_ptr<engine::Menu> showAccMenu, hideAccMenu;
        std::shared_ptr<engine::Sprite> accessoriesLid, boxBack;
        // The workbench box at the lower left, its button and pictures.
        std::shared_ptr<engine::Node> detailViewBoxContainer, detailViewBox;
        std::shared_ptr<engine::Menu> detailViewMenu;
        std::shared_ptr<engine::Sprite> detailBack, detailObjects;
        std::shared_ptr<engine::Menu> backMenu, screenShotMenu, cameraMenu;
        // The veil over the room while the first visit's demonstration or a picture shows.
        std::shared_ptr<engine::LayerColor> blackLayer;
        std::shared_ptr<engine::GestureRecognizer> tapGrCharacter, dragGrCharacter;
        // The wall with the middle layer baked on it; null when it could not be made.
        std::shared_ptr<RoomBackdrop> backdrop;
    };
    Parts parts() const;
    void setBlackLayer(std::shared_ptr<engine::LayerColor> layer) {
        blackLayer_ = std::move(layer);
    }
    // The demonstration once it has started.
    const DressingRoomHints* hints() const { return hints_.get(); }
    // The picture button's flash and framed display.
    FramedPicture& framedPicture();

private:
    // The room's boxes and buttons, in this order: the accessory shelf (in the box's back), the
    // buttons in the top corners, the workbench box at the lower left and the accessory box at
    // the lower right.
    void setupGUI();
    void setupAccessoryShelf();
    void setupCornerButtons();
    void setupWorkBenchBox();
    void setupAccessoryBox();
    // How far the boxes, drawn for a wider screen, reach past each side of it (points).
    static float boxesOverhang();
    // How far the two boxes sit below the screen's bottom edge (points, negative).
    static float boxesLift();
    void prepareFirstVisit();
    // A one-button menu of two frames, the button at the menu's origin; a missing frame is
    // logged and gives an empty menu.
    std::shared_ptr<engine::Menu> menuWithFrames(
        const std::string& normal, const std::string& selected,
        void (DressingRoomLayer::*action)(engine::MenuItem*));
    // The way to the workbench once no accessory is held any more.
    void leaveForWorkBench();

    std::shared_ptr<Character> character_;
    std::string characterName_;
    std::shared_ptr<engine::Texture2D> shirtBodyPattern_, shirtArmsPattern_, pantsPattern_;
    std::shared_ptr<engine::Node> backgroundBack_, backgroundMiddle_, backgroundFront_;
    std::shared_ptr<engine::Sprite> curtain_;
    std::shared_ptr<RoomBackdrop> backdrop_;
    std::shared_ptr<engine::Node> accessoriesBoxFront_, accessoriesBoxBack_, showAccContainer_;
    std::shared_ptr<engine::Menu> showAccMenu_, hideAccMenu_;
    std::shared_ptr<engine::Sprite> accessoriesLid_, boxBack_;
    std::shared_ptr<engine::Node> detailViewBoxContainer_, detailViewBox_;
    std::shared_ptr<engine::Menu> detailViewMenu_;
    std::shared_ptr<engine::Sprite> detailBack_, detailObjects_;
    std::shared_ptr<engine::Menu> backMenu_, screenShotMenu_, cameraMenu_;
    std::shared_ptr<engine::LayerColor> blackLayer_;
    std::shared_ptr<engine::GestureRecognizer> tapGrCharacter_, dragGrCharacter_;
    AccessoryCatalogue accessoriesData_;
    std::unique_ptr<DressingRoomHints> hints_;
    std::unique_ptr<FramedPicture> framedPicture_;
};

}  // namespace game
