#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/textures/formats/PropertyList.h"
#include "game/app/GameLayer.h"
#include "game/app/LoadTexturesDelegate.h"
#include "game/app/SceneManifest.h"
#include "game/workbench/BenchRoom.h"
#include "game/workbench/DesignKeeper.h"
#include "game/workbench/ShelfItemCamera.h"

namespace engine {
class GestureRecognizer;
class LayerColor;
class Menu;
class MenuItem;
class Texture2D;
}  // namespace engine

namespace game {

class GarmentContainer;
class GarmentContainerArms;
class ScrollableWorkSurface;
class ShelfItem;
class ShelfItemDecoration;
class ShelfItemPattern;
class ShelfPage;
class WorkBenchPhotos;
class WorkBenchTutorial;

// The workbench: the worn garments lie as outlines on cutting boards, one board per page of a
// paged work surface, over a seven-page shelf of prints, colours, the camera page and
// decorations. The child pulls prints onto the boards; leaving bakes them into the garments'
// patterns and keeps the movable prints for the next visit. Built only by the loading screen,
// under the scene name "WorkBench". Main thread only.
class WorkBenchLayer : public GameLayer,
                       public LoadTexturesDelegate,
                       public BenchRoom,
                       public CameraItemDelegate {
public:
    static constexpr engine::Color4B kColor{255, 255, 255, 255};
    // Z orders on the layer.
    static constexpr int kWorkSurfaceZ = 0;
    static constexpr int kBackMenuZ = 10;
    static constexpr int kShelfZ = 12;

    // Registers the workbench with the loading screen, and its photo print with the new game.
    static void registerScene();

    // With the game state's garment outlines.
    static std::shared_ptr<WorkBenchLayer> layer();
    static std::shared_ptr<WorkBenchLayer> initWithShirtOutline(
        std::shared_ptr<engine::Texture2D> shirtOutline,
        std::shared_ptr<engine::Texture2D> pantsOutline,
        std::shared_ptr<engine::Texture2D> armsOutline);
    WorkBenchLayer() = default;
    ~WorkBenchLayer() override;

    void preloadTexturesWithTarget(const std::shared_ptr<PreloadTarget>& target) override;
    void postInit() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // ---- Set-up steps, in the order postInit runs them
    void setupWorkSurface();
    // How far a short phone lowers the shelf below its drawn place (points).
    float shelfDrop() const;
    void loadDecorationsData();
    void setupGUI();
    void setupGestures() override;
    void setupDraggablePatterns();
    void loadDecorations();

    // One print item per atlas name, in order.
    std::vector<std::shared_ptr<ShelfItem>> createPatternsInList(
        const std::vector<std::string>& names);
    // A raised or flat decoration item for a decoration page, with its pick-up sound.
    std::shared_ptr<ShelfItemDecoration> createDecorationWithName(const std::string& name,
                                                                  bool isFlat);
    // Bakes the board's movable print into the board's pattern and takes it off the board.
    void renderNewPatternOntoOldPatterns(GarmentContainer& board) override;
    void cleanUpGestureRecognizers();

    // ---- Fabrics from the camera and the photo library (the camera page's buttons)
    void showCamera() override;
    void showPhotoLibrary(ShelfItemCamera& item) override;
    WorkBenchPhotos& photos() { return *photos_; }

    // ---- The first visit's lesson and the shelf hint
    void showFirstTimeHints();
    void scrollShelf();
    const std::unique_ptr<WorkBenchTutorial>& tutorial() const { return tutorial_; }

    // ---- Saving and leaving
    void goToDressingRoom(engine::MenuItem* item);
    // The rest of every way out, once it has begun: the recognisers go, a print or decoration
    // still held is let go, the boards' patterns and decorations and the shelf's page are kept,
    // then `leave` goes on to the next scene (not while the bench is gone meanwhile).
    void keepDesignAndLeave(std::function<void(WorkBenchLayer&)> leave);
    void savePatterns();
    // Empties the game state's four decoration lists and fills them from the boards.
    void saveDecorations();
    // What the bench keeps and gives back through the game state, for this visit.
    const DesignKeeper& design() const { return design_; }

    std::shared_ptr<WorkSurface> workSurface() const override;
    const std::shared_ptr<ScrollableWorkSurface>& scrollableWorkSurface() const {
        return workSurface_;
    }
    const std::shared_ptr<GarmentContainer>& garmentContainerShirtBody() const {
        return garmentContainerShirtBody_;
    }
    const std::shared_ptr<GarmentContainer>& garmentContainerPants() const {
        return garmentContainerPants_;
    }
    const std::shared_ptr<GarmentContainerArms>& garmentContainerShirtArms() const {
        return garmentContainerShirtArms_;
    }
    const std::shared_ptr<engine::Menu>& backMenu() const { return backMenu_; }
    // The "Decorations" records of "DecorationsData.plist"; None when it could not be read.
    const engine::PropertyList& decorationsData() const { return decorationsData_; }
    // The pick-up sound of a decoration by its frame name; "" when it has none.
    std::string decorationSound(const std::string& frameName) const;
    float lastRotation() const { return lastRotation_; }
    void setLastRotation(float degrees) { lastRotation_ = degrees; }
    float lastScale() const { return lastScale_; }
    void setLastScale(float scale) { lastScale_ = scale; }
    const std::shared_ptr<engine::GestureRecognizer>& rotationGr() const { return rotationGr_; }
    const std::shared_ptr<engine::GestureRecognizer>& pinchGr() const { return pinchGr_; }

private:
    // The boards alone; bench() adds this layer, where restored items go.
    DesignKeeper::Bench boards() const;
    DesignKeeper::Bench bench();
    bool dropStillLanding() const override;

    std::shared_ptr<engine::Texture2D> shirtOutline_, pantsOutline_, armsOutline_;
    std::shared_ptr<GarmentContainer> garmentContainerShirtBody_, garmentContainerPants_;
    std::shared_ptr<GarmentContainerArms> garmentContainerShirtArms_;
    std::shared_ptr<ScrollableWorkSurface> workSurface_;
    engine::PropertyList decorationsData_;
    std::shared_ptr<engine::GestureRecognizer> rotationGr_, pinchGr_;
    float lastRotation_ = 0;
    float lastScale_ = 1;
    std::shared_ptr<engine::Menu> backMenu_;
    std::unique_ptr<WorkBenchTutorial> tutorial_;
    std::unique_ptr<WorkBenchPhotos> photos_;
    DesignKeeper design_;
};

}  // namespace game
