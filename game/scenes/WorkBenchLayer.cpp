/*
 * Runs the bench where prints and decorations from a paged shelf are put on garment boards.
 * GameManager carries the design between scenes: outlines, base patterns and the chosen board and
 * shelf page are read from it when the scene is built, and the choices are written back on
 * leaving. postInit() builds boards, shelf and gestures in that order and then restores earlier
 * work through design_, while photos_ handles fabric photos and tutorial_ the lessons. Leaving
 * goes through keepDesignAndLeave(), which stops the gestures, waits for held items to land, saves
 * and only then starts the way out.
 */
#include "game/scenes/WorkBenchLayer.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/input/PinchGestureRecognizer.h"
#include "engine/input/RotationGestureRecognizer.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/Transition.h"
#include "engine/textures/Texture2D.h"
#include "game/app/LoadingLayer.h"
#include "game/app/SceneManifest.h"
#include "game/interaction/UserInteractionWorkBench.h"
#include "game/render/QKAsyncTextureLoader.h"
#include "game/render/QKGeometryUtils.h"
#include "game/render/QKRenderUtils.h"
#include "game/scenes/TutorialArt.h"
#include "game/scenes/WorkBenchPhotos.h"
#include "game/scenes/WorkBenchTutorial.h"
#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfPage.h"
#include "game/shelves/ShelfPageCamera.h"
#include "game/state/GameManager.h"
#include "game/workbench/BenchCatalogue.h"
#include "game/workbench/GarmentContainer.h"
#include "game/workbench/GarmentContainerArms.h"
#include "game/workbench/OldPattern.h"
#include "game/workbench/ScrollableWorkSurface.h"
#include "game/workbench/ShelfItemDecoration.h"
#include "game/workbench/ShelfItemDecorationFlat.h"
#include "game/workbench/ShelfItemPattern.h"
#include "game/workbench/ShelfItemPhotoPattern.h"
#include "platform/app/Services.h"
#include "platform/camera/CameraQuery.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundEngine.h"

namespace game {

namespace {

constexpr const char* kDecorationsFile = "DecorationsData.plist";

// Built on the first call and shared afterwards. The layer loads by this list, and
// goToDressingRoom() picks the atlases to unload from it, so a new atlas goes here once and also
// in kKeptForTheRoom if it must outlive the scene.
const SceneManifest& benchManifest() {
    static const SceneManifest manifest{
        {"workbench_background.pvr.ccz", "workbench_cuttingBoard.png", "workbench_GUI.png",
         "workbench_swipeBackground.pvr.ccz", "Decorations.png", kTutorialAtlas},
        {"detail_album.caf", "detail_deco_pickup_hard.caf", "detail_deco_pickup_metal.caf",
         "detail_deco_pickup_print.caf", "detail_deco_pickup_soft.caf", "detail_camera.caf",
         "detail_cloth.caf", "detail_cloth_grow.caf", "detail_cloth_shrink.caf",
         "detail_obj_scale.caf", "detail_swipe.caf",
         // played by the way back, kept until unloaded
         "button_press.caf"}};
    return manifest;
}

// Left loaded on the way back to the room (the figure's decorations draw from theirs).
const std::vector<std::string> kKeptForTheRoom{"workbench_cuttingBoard.png", "Decorations.png"};

}  // namespace

// The scene factory runs only when a bench is requested, so layer() reads the outlines as they are
// then, not as they were at registration.
void WorkBenchLayer::registerScene() {
    LoadingLayer::registerScene(LoadingLayer::kWorkBench, [](const LoadingLayer::SceneRequest&) {
        return std::static_pointer_cast<engine::Node>(layer());
    });
    // A new game offers the stored fabric photo of an earlier one again.
    GameManager::setPhotoPrintMaker([](const std::string& thumbName, const std::string& thumbShadow,
                                       const std::string& textureName) {
        return ShelfItemPhotoPattern::create(thumbName, thumbShadow, textureName, nullptr);
    });
}

std::shared_ptr<WorkBenchLayer> WorkBenchLayer::layer() {
    auto& state = GameManager::sharedManager();
    return initWithShirtOutline(state.shirtBodyOutline, state.pantsOutline, state.shirtArmsOutline);
}

// Takes only the outlines, the manifest and the photo helper; boards, shelf and gestures wait for
// postInit(). A null arms outline is allowed and means a garment without an arms board. The
// altered flag is cleared so that each visit starts as unchanged.
std::shared_ptr<WorkBenchLayer> WorkBenchLayer::initWithShirtOutline(
    std::shared_ptr<engine::Texture2D> shirtOutline,
    std::shared_ptr<engine::Texture2D> pantsOutline,
    std::shared_ptr<engine::Texture2D> armsOutline) {
    auto layer = std::make_shared<WorkBenchLayer>();
    layer->initWithColor(kColor);
    layer->shirtOutline_ = std::move(shirtOutline);
    layer->pantsOutline_ = std::move(pantsOutline);
    layer->armsOutline_ = std::move(armsOutline);
    layer->useLoadedManifest(benchManifest());
    layer->photos_ = std::make_unique<WorkBenchPhotos>(*layer);
    GameManager::sharedManager().didAlterGarment = false;
    return layer;
}

// The recognisers go first because they hold the touch router as a plain pointer. The children are
// removed here, not left to the base destructor, so that they go while this class's members still
// exist.
WorkBenchLayer::~WorkBenchLayer() {
    cleanUpGestureRecognizers();
    removeAllChildren(true);
}

void WorkBenchLayer::preloadTexturesWithTarget(const std::shared_ptr<PreloadTarget>& target) {
    preloadManifest(target);
}

// The order matters. The decoration data must be read before setupGUI() gives each decoration its
// sound, the gestures need both the work surface and the shelf, and the restores need the finished
// boards and shelf.
void WorkBenchLayer::postInit() {
    setupWorkSurface();
    loadDecorationsData();
    setupGUI();
    // The shelf's pages baked their strips: the strips' art is drawn no more.
    QKAsyncTextureLoader::unloadTextures({"workbench_swipeBackground.pvr.ccz"});
    setupGestures();
    setupDraggablePatterns();
    loadDecorations();
    workSurface_->selectContainer(
        static_cast<WorkSurfaceIndex>(GameManager::sharedManager().selectedWorkSurface));
    tutorial_ = std::make_unique<WorkBenchTutorial>(*this);
    // Locks at once, before the scene has finished entering. The lock also serves as the note by
    // which onEnterTransitionDidFinish() knows to start the lesson.
    if (WorkBenchTutorial::due() == WorkBenchTutorial::Kind::Lesson) tutorial_->lock();
    // A still from the fabric camera waits to become a print.
    if (GameManager::sharedManager().didTakePhoto ||
        GameManager::sharedManager().patternPhotoUnedited)
        photos_->coverPendingPhoto();
}

// Hints wait until the transition is over. A null tutorial_ means postInit() has not run, so
// photos_ is not asked for anything either.
void WorkBenchLayer::onEnterTransitionDidFinish() {
    GameLayer::onEnterTransitionDidFinish();
    if (!tutorial_) return;
    if (tutorial_->locked()) {
        showFirstTimeHints();
    } else if (WorkBenchTutorial::due() == WorkBenchTutorial::Kind::ShelfHint) {
        scrollShelf();
    }
    // Completes what coverPendingPhoto() began in postInit(). It is called on every entry, whether
    // or not a photo is waiting.
    photos_->loadPendingPhoto();
}

void WorkBenchLayer::onExit() {
    GameLayer::onExit();
    if (tutorial_) tutorial_->cancel();
}

// ---- Fabrics from the camera and the photo library

void WorkBenchLayer::showCamera() {
    photos_->showCamera();
}

void WorkBenchLayer::showPhotoLibrary(ShelfItemCamera& item) {
    photos_->showPhotoLibrary(item);
}

void WorkBenchLayer::showFirstTimeHints() {
    if (tutorial_) tutorial_->showFirstTimeHints();
}

void WorkBenchLayer::scrollShelf() {
    if (tutorial_) tutorial_->scrollShelf();
}

// ---- Boards

float WorkBenchLayer::shelfDrop() const {
    // A phone shorter than the shelf was drawn for lowers it, half off the screen's bottom.
    const engine::Size win = engine::screenSize();
    // A 480-point phone gives (512 - 480) / 2 = 16; a 568-point phone and a tablet give 0. The
    // boards and the shelf both use this value, so they stay in step when it changes.
    return !engine::isTablet() && win.height < 512 ? (512 - win.height) / 2 : 0;
}

void WorkBenchLayer::setupWorkSurface() {
    auto& state = GameManager::sharedManager();
    // The garments are shown above the shelf, which covers the boards' lower part.
    const float shelfTop = ShelfPage::pageHeight() - shelfDrop();
    garmentContainerShirtArms_ =
        GarmentContainerArms::create(state.oldShirtArmsPatterns, armsOutline_, shelfTop);
    garmentContainerShirtBody_ = GarmentContainer::create(state.oldShirtBodyPatterns, shirtOutline_,
                                                          GarmentContainer::kShirtBody, shelfTop);
    garmentContainerPants_ = GarmentContainer::create(state.oldPantsPatterns, pantsOutline_,
                                                      GarmentContainer::kPants, shelfTop);

    std::vector<std::shared_ptr<GarmentContainer>> boards;
    // The arms board is created even without an outline, and boards() still hands it on; only its
    // place on the work surface depends on the outline.
    if (armsOutline_) boards.push_back(garmentContainerShirtArms_);
    boards.push_back(garmentContainerShirtBody_);
    boards.push_back(garmentContainerPants_);
    workSurface_ = ScrollableWorkSurface::create(std::move(boards));
    workSurface_->setSound("garmentpart_swipe.caf");

    // The boards own the base patterns now.
    state.oldShirtBodyPatterns.reset();
    state.oldShirtArmsPatterns.reset();
    state.oldPantsPatterns.reset();

    addChild(workSurface_, kWorkSurfaceZ);
    // The arms may have been the chosen board of an earlier garment. The replacement is written
    // back to the state, because postInit() reads the selection from there again.
    if (state.selectedWorkSurface == static_cast<std::int32_t>(WorkSurfaceShirtArms) &&
        !armsOutline_) {
        state.selectedWorkSurface = static_cast<std::int32_t>(WorkSurfaceShirtBody);
    }
    workSurface_->selectContainer(static_cast<WorkSurfaceIndex>(state.selectedWorkSurface));
    // Turned on after the selection above, which places the starting board and is not a swipe by
    // the player.
    workSurface_->setSoundIsActive(true);
}

// Starts from an empty list, and every early return leaves it empty, so decorationSound() then
// answers with an empty string for each name. A missing file service is passed over without a log
// line.
void WorkBenchLayer::loadDecorationsData() {
    decorationsData_ = engine::PropertyList();
    const auto* files = platform::Services::current().files;
    if (!files) return;
    std::string reason;
    auto root = engine::PropertyList::readFile(files->bundleFile(kDecorationsFile), reason);
    if (!root) {
        platform::logWarning("Game", "%s: %s; every decoration is silent", kDecorationsFile,
                             reason.c_str());
        return;
    }
    const engine::PropertyList* records = root->get("Decorations");
    if (!records || !records->isDictionary()) {
        platform::logWarning("Game",
                             "%s: no \"Decorations\" dictionary; every decoration is silent",
                             kDecorationsFile);
        return;
    }
    // Copied, because records points into root, which ends with this function.
    decorationsData_ = *records;
}

// Records are keyed without the extension: "bow.png" is looked up as "bow", and a name without
// ".png" is used as it is. A missing record, a missing sound and a sound that is not a string all
// give an empty string.
std::string WorkBenchLayer::decorationSound(const std::string& frameName) const {
    std::string key = frameName;
    if (key.size() > 4 && key.compare(key.size() - 4, 4, ".png") == 0) key.resize(key.size() - 4);
    const engine::PropertyList* record = decorationsData_.get(key);
    const engine::PropertyList* sound = record ? record->get("sound") : nullptr;
    return sound && sound->type() == engine::PropertyList::Type::String ? sound->string()
                                                                        : std::string();
}

// ---- Back button and shelf

void WorkBenchLayer::setupGUI() {
    const engine::Size win = engine::screenSize();
    auto& state = GameManager::sharedManager();
    auto self = std::static_pointer_cast<WorkBenchLayer>(shared_from_this());

    // The callback holds the layer as a plain pointer: the layer owns this menu, and a shared
    // pointer here would keep both alive in a circle.
    auto back = imageButton("back_button.png", "back_button_big.png",
                            [this](engine::MenuItem* pressed) { goToDressingRoom(pressed); });
    const engine::Size size = back ? back->contentSize() : engine::Size{};
    // Half the button plus 5 points from the left and top edges: a 60 by 40 button on a 480-point
    // high screen goes to (35, 455). Without an image the size counts as zero.
    backMenu_ = menuWith(back, {size.width / 2 + 5, win.height - size.height / 2 - 5});
    addChild(backMenu_, kBackMenuZ);

    loadSpriteFrames("Decorations.plist");

    // The camera page: the camera first, each button only where its source exists.
    std::vector<std::shared_ptr<ShelfItem>> cameraItems;
    // The camera items get the layer as a weak delegate, so this link does not keep the scene
    // alive.
    std::weak_ptr<CameraItemDelegate> delegate = self;
    if (platform::CameraQuery::cameraAvailable()) {
        auto camera =
            ShelfItemCamera::create("pattern_camera_button.png", "pattern_camera_button_shadow.png",
                                    ShelfItemCamera::kCamera, delegate, self);
        camera->setSoundName("detail_camera.caf");
        cameraItems.push_back(camera);
    }
    if (platform::Services::current().photoPicker) {
        auto album =
            ShelfItemCamera::create("photo_album_button.png", "photo_album_button_shadow.png",
                                    ShelfItemCamera::kPhotoLibrary, delegate, self);
        album->setSoundName("detail_album.caf");
        cameraItems.push_back(album);
    }

    // The print pages, the camera page and the decoration pages, each tinted from its own
    // tint to the next page's.
    std::vector<std::shared_ptr<ShelfPage>> pages;
    const auto& catalogue = BenchCatalogue::shared();
    const auto& names = catalogue.swatches;
    const std::size_t printPages = std::size_t(catalogue.printPages());
    const std::size_t perPage = BenchCatalogue::kSwatchesPerPage;
    for (std::size_t p = 0; p < printPages; ++p) {
        // Each page takes a full run of names: if a page held 8, page 1 would take names 8 to 15.
        // The catalogue must therefore hold at least printPages times perPage swatches, as the
        // range is not checked here.
        std::vector<std::string> pageNames(names.begin() + std::ptrdiff_t(p * perPage),
                                           names.begin() + std::ptrdiff_t((p + 1) * perPage));
        // The last two arguments mark the first and the last page of the shelf. A print page is
        // never the last, since the camera page follows.
        pages.push_back(ShelfPage::create(ShelfType::Patterns, createPatternsInList(pageNames),
                                          catalogue.tint(p), catalogue.tint(p + 1), p == 0, false));
    }
    // Added even when it has no items, so that page numbers, tints and the remembered page are the
    // same on every device.
    pages.push_back(ShelfPageCamera::create(std::move(cameraItems), catalogue.tint(printPages),
                                            catalogue.tint(printPages + 1)));
    const auto& decorations = catalogue.decorationPages;
    for (std::size_t p = 0; p < decorations.size(); ++p) {
        // The camera page takes one place after the prints: with 3 print pages it has tint 3, and
        // the first decoration page has tint 4.
        const std::size_t index = printPages + 1 + p;
        const bool last = p + 1 == decorations.size();
        std::vector<std::shared_ptr<ShelfItem>> items;
        for (const auto& entry : decorations[p]) {
            items.push_back(createDecorationWithName(entry.name, entry.flat));
        }
        // The last page has no next tint to run into, so it ends in its own.
        pages.push_back(ShelfPage::create(ShelfType::Decorations, std::move(items),
                                          catalogue.tint(index),
                                          catalogue.tint(last ? index : index + 1), false, last));
    }
    for (const auto& page : pages) {
        for (const auto& item : page->shelfItems()) item->setRoom(self);
    }

    auto shelf = Shelf::create(std::move(pages), false);
    const float shelfHeight = shelf->contentSize().height;
    // The anchor is at half the shelf's height, so a 200-point shelf with a drop of 16 is centred
    // at 84 and its lowest 16 points lie below the screen.
    const float y = shelfHeight / 2 - shelfDrop();
    shelf->setAnchorPoint({0, 0.5f});
    shelf->setPosition({0, y});
    addChild(shelf, kShelfZ);
    shelf->setBrowseSoundName("detail_swipe.caf");
    shelf->setSoundIsActive(true);
    shelf->selectPage(state.selectedShelfPage, false);
    // From here on shelf() returns the new shelf, which setupGestures() and
    // setupDraggablePatterns() rely on.
    setShelf(std::move(shelf));
}

std::vector<std::shared_ptr<ShelfItem>> WorkBenchLayer::createPatternsInList(
    const std::vector<std::string>& names) {
    auto self = std::static_pointer_cast<GameLayer>(shared_from_this());
    std::vector<std::shared_ptr<ShelfItem>> items;
    items.reserve(names.size());
    // A swatch called "dots" uses "dots_button.png" as its button and "dots.png" as its print,
    // while all swatches share one shadow picture.
    for (const auto& name : names) {
        items.push_back(ShelfItemPattern::create(
            name + "_button.png", "pattern_color_button_shadow.png", name + ".png", self));
    }
    return items;
}

std::shared_ptr<ShelfItemDecoration> WorkBenchLayer::createDecorationWithName(
    const std::string& name, bool isFlat) {
    auto self = std::static_pointer_cast<GameLayer>(shared_from_this());
    std::shared_ptr<ShelfItemDecoration> item;
    if (isFlat) {
        item = ShelfItemDecorationFlat::create(name, self);
    } else {
        item = ShelfItemDecoration::create(name, self);
    }
    // Set for both kinds alike; the sound is an empty string when the data has none for this name.
    item->setSound(decorationSound(name));
    return item;
}

// ---- Touches

void WorkBenchLayer::setupGestures() {
    // The router is given the shelf on creation and the work surface further down, so both must
    // exist before this runs.
    auto router = UserInteractionWorkBench::create(shelf());
    setUserInteraction(router);
    GameLayer::setupGestures();
    router->addScrollableWorkSurface(workSurface_);

    // The gesture callbacks hold the router weakly: an event that arrives after the router is gone
    // does nothing.
    std::weak_ptr<UserInteraction> weak = router;
    auto rotation = engine::RotationGestureRecognizer::create();
    rotation->addTarget([weak](engine::GestureRecognizer& r) {
        if (auto target = weak.lock()) target->rotate(r);
    });
    // The delegate is a plain pointer, unlike the weak one in the callbacks, so the recogniser
    // must be taken off before the router goes.
    rotation->setDelegate(router.get());
    auto pinch = engine::PinchGestureRecognizer::create();
    pinch->addTarget([weak](engine::GestureRecognizer& r) {
        if (auto target = weak.lock()) target->scale(r);
    });
    pinch->setDelegate(router.get());
    rotationGr_ = rotation;
    pinchGr_ = pinch;
    addGestureRecognizer(rotationGr_);
    addGestureRecognizer(pinchGr_);
}

// Runs when leaving begins and again in the destructor, so a second call must find nothing left to
// do.
void WorkBenchLayer::cleanUpGestureRecognizers() {
    // The base takes every recogniser it added off the view, the rotation and pinch included.
    removeGestureRecognizers();
    rotationGr_.reset();
    pinchGr_.reset();
}

std::shared_ptr<WorkSurface> WorkBenchLayer::workSurface() const {
    return workSurface_;
}

// ---- Prints and decorations of earlier visits

DesignKeeper::Bench WorkBenchLayer::boards() const {
    // These are borrowed pointers to boards the layer owns, so the result must not outlive it. The
    // last place is the room, left null here; dropStillLanding() needs only the boards.
    return {garmentContainerShirtBody_.get(), garmentContainerShirtArms_.get(),
            garmentContainerPants_.get(), nullptr};
}

// Adds the layer itself as the room. This needs a layer held by a shared pointer, so it cannot be
// called from the constructor or destructor.
DesignKeeper::Bench WorkBenchLayer::bench() {
    DesignKeeper::Bench bench = boards();
    bench.room = std::static_pointer_cast<WorkBenchLayer>(shared_from_this());
    return bench;
}

void WorkBenchLayer::setupDraggablePatterns() {
    design_.restorePrints(bench(), *shelf());
}

void WorkBenchLayer::renderNewPatternOntoOldPatterns(GarmentContainer& board) {
    DesignKeeper::bakePrint(board);
}

void WorkBenchLayer::loadDecorations() {
    design_.restoreDecorations(bench());
}

// ---- Saving and leaving

void WorkBenchLayer::goToDressingRoom(engine::MenuItem* /*item*/) {
    // A refusal ends the press here, before any unloading is arranged or anything is saved.
    if (!beginLeaving(backMenu_.get())) return;
    // Only names the atlases to drop; the boards and shelf still draw from them until the layer is
    // freed.
    unloadWhenFreed(benchManifest().atlasesExcept(kKeptForTheRoom));
    keepDesignAndLeave([](WorkBenchLayer& bench) {
        auto& state = GameManager::sharedManager();
        // The shared outlines are dropped only after the design is saved. The layer's own
        // references keep the textures alive until it is freed.
        state.shirtBodyOutline.reset();
        state.shirtArmsOutline.reset();
        state.pantsOutline.reset();
        platform::SoundEngine::shared().playEffect("button_press.caf");
        bench.leaveTo(
            [] {
                return LoadingLayer::transitionToDressingRoomWithColor({255, 255, 255, 255}, true,
                                                                       false);
            },
            0, {255, 255, 255});
    });
}

// Gestures stop first, so that no rotation or pinch changes the design while held items are
// landing. What differs between ways out goes into leave, which receives the layer after
// everything is saved.
void WorkBenchLayer::keepDesignAndLeave(std::function<void(WorkBenchLayer&)> leave) {
    cleanUpGestureRecognizers();
    // The callback may run later, so it does not keep the layer alive. If the layer is gone by
    // then, nothing is saved and leave is not called.
    std::weak_ptr<WorkBenchLayer> weak =
        std::static_pointer_cast<WorkBenchLayer>(shared_from_this());
    // Nothing is baked in mid-air: a print or decoration still held is let go first.
    letGoOfLiftedItems([weak, leave = std::move(leave)] {
        auto layer = weak.lock();
        if (!layer) return;
        layer->savePatterns();
        layer->saveDecorations();
        GameManager::sharedManager().selectedShelfPage =
            layer->shelf() ? layer->shelf()->currentPage() : 0;
        // Must stay last: the way out may clear shared state, as goToDressingRoom() does with the
        // outlines.
        leave(*layer);
    });
}

// A print that lies on a board's base pattern but is not yet that board's draggable one is still
// landing. One such print on any board is enough for true.
bool WorkBenchLayer::dropStillLanding() const {
    // A dropped print becomes its board's movable print a moment after it lands.
    for (auto* board : DesignKeeper::boardsInSaveOrder(boards())) {
        // A board without a base pattern has nothing for a print to land on.
        if (!board->oldPattern()) continue;
        for (const auto& node : board->oldPattern()->children()) {
            // The cast gives null for children of other kinds, so they do not count as landing
            // prints.
            auto print = std::dynamic_pointer_cast<ShelfItemPattern>(node);
            if (print && print != board->draggablePattern()) return true;
        }
    }
    return false;
}

void WorkBenchLayer::savePatterns() {
    // Stored as the plain number that setupWorkSurface() casts back on the next visit.
    GameManager::sharedManager().selectedWorkSurface =
        static_cast<std::int32_t>(workSurface_->selectedWorkSurface());
    design_.keepPatterns(bench());
}

void WorkBenchLayer::saveDecorations() {
    design_.keepDecorations(bench());
}

}  // namespace game
