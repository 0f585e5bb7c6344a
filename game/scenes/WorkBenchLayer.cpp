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
#include "game/interaction/UserInteractionWorkBench.h"
#include "game/render/QKGeometryUtils.h"
#include "game/render/QKRenderUtils.h"
#include "game/scenes/WorkBenchTutorial.h"
#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfItemDecoration.h"
#include "game/shelves/ShelfItemDecorationFlat.h"
#include "game/shelves/ShelfItemPattern.h"
#include "game/shelves/ShelfPage.h"
#include "game/shelves/ShelfPageCamera.h"
#include "game/state/GameManager.h"
#include "game/workbench/GarmentContainer.h"
#include "game/workbench/GarmentContainerArms.h"
#include "game/workbench/OldPattern.h"
#include "game/workbench/ScrollableWorkSurface.h"
#include "platform/app/Services.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundEngine.h"

namespace game {

namespace {

constexpr const char* kDecorationsFile = "DecorationsData.plist";
constexpr const char* kBenchSounds[] = {
    "detail_album.caf", "detail_deco_pickup_hard.caf", "detail_deco_pickup_metal.caf",
    "detail_deco_pickup_print.caf", "detail_deco_pickup_soft.caf", "detail_camera.caf",
    "detail_cloth.caf", "detail_cloth_grow.caf", "detail_cloth_shrink.caf", "detail_obj_scale.caf",
    "detail_swipe.caf",
    // played by the way back, kept until unloaded
    "button_press.caf"};
constexpr int kSwatchesPerPage = 8;
constexpr int kPrintPages = 3;
constexpr int kDecorationPages = 3;

}  // namespace

const std::vector<std::string>& WorkBenchLayer::swatchNames() {
    static const std::vector<std::string> names{
        "pattern_trees",      "pattern_polkaDots", "pattern_flowers",
        "pattern_redStripes", "pattern_leopard",   "pattern_colorfulStripes",
        "pattern_clouds",     "pattern_patchWork", "pattern_tartan",
        "pattern_zebra",      "pattern_checkered", "pattern_smallPolkaDots",
        "color_black",        "color_grey",        "color_white",
        "color_navy",         "color_brown",       "color_purple",
        "color_blue",         "color_green",       "color_pink",
        "color_red",          "color_orange",      "color_yellow"};
    return names;
}

const std::vector<engine::Color3B>& WorkBenchLayer::pageTints() {
    static const std::vector<engine::Color3B> tints{
        {249, 151, 152}, {172, 130, 118}, {255, 183, 143}, {128, 199, 221},
        {181, 212, 153}, {255, 222, 107}, {251, 153, 78}};
    return tints;
}

const std::vector<std::vector<WorkBenchLayer::DecorationEntry>>& WorkBenchLayer::decorationPages() {
    static const std::vector<std::vector<DecorationEntry>> pages{{{"Button.png", false},
                                                                  {"Pearl.png", false},
                                                                  {"StrassStone.png", false},
                                                                  {"FluffBall.png", false},
                                                                  {"Flower.png", false},
                                                                  {"Heart.png", false},
                                                                  {"Star.png", false},
                                                                  {"Stud.png", false}},
                                                                 {{"Bow.png", false},
                                                                  {"MivoRuloLogo.png", true},
                                                                  {"Button2.png", false},
                                                                  {"Feather.png", false},
                                                                  {"Skull.png", true},
                                                                  {"ColorSplash.png", true},
                                                                  {"Dots.png", true},
                                                                  {"Rhomb.png", true}},
                                                                 {{"Seam.png", true},
                                                                  {"Zipper.png", true},
                                                                  {"Eyes.png", true},
                                                                  {"Patch.png", true},
                                                                  {"Lace.png", false},
                                                                  {"PocketClosed.png", true},
                                                                  {"PocketOpen.png", true},
                                                                  {"String.png", false}}};
    return pages;
}

void WorkBenchLayer::registerScene() {
    LoadingLayer::registerScene(LoadingLayer::kWorkBench, [](const LoadingLayer::SceneRequest&) {
        return std::static_pointer_cast<engine::Node>(layer());
    });
}

std::shared_ptr<WorkBenchLayer> WorkBenchLayer::layer() {
    auto& state = GameManager::sharedManager();
    return initWithShirtOutline(state.shirtBodyOutline, state.pantsOutline, state.shirtArmsOutline);
}

std::shared_ptr<WorkBenchLayer> WorkBenchLayer::initWithShirtOutline(
    std::shared_ptr<engine::Texture2D> shirtOutline,
    std::shared_ptr<engine::Texture2D> pantsOutline,
    std::shared_ptr<engine::Texture2D> armsOutline) {
    auto layer = std::make_shared<WorkBenchLayer>();
    layer->initWithColor(kColor);
    layer->shirtOutline_ = std::move(shirtOutline);
    layer->pantsOutline_ = std::move(pantsOutline);
    layer->armsOutline_ = std::move(armsOutline);
    layer->texturesToLoad_ = {"workbench_background.pvr.ccz",
                              "workbench_cuttingBoard.png",
                              "workbench_GUI.png",
                              "workbench_swipeBackground.pvr.ccz",
                              "Decorations.png",
                              "Tutorial_GUI.png"};
    GameManager::sharedManager().didAlterGarment = false;
    return layer;
}

WorkBenchLayer::~WorkBenchLayer() {
    cleanUpGestureRecognizers();
    removeAllChildren(true);
    QKAsyncTextureLoader::unloadTextures(texturesToUnload_);
    auto& sound = platform::SoundEngine::shared();
    for (const char* effect : kBenchSounds) sound.unloadEffect(effect);
}

void WorkBenchLayer::preloadTexturesWithTarget(const std::shared_ptr<PreloadTarget>& target) {
    textureLoader_.preloadTextures(texturesToLoad_, target);
}

void WorkBenchLayer::postInit() {
    setupWorkSurface();
    loadDecorationsData();
    setupGUI();
    setupGestures();
    setupDraggablePatterns();
    loadDecorations();
    workSurface_->selectContainer(
        static_cast<WorkSurfaceIndex>(GameManager::sharedManager().selectedWorkSurface));
    tutorial_ = std::make_unique<WorkBenchTutorial>(*this);
    if (WorkBenchTutorial::due() == WorkBenchTutorial::Kind::Lesson) tutorial_->lock();
}

void WorkBenchLayer::onEnterTransitionDidFinish() {
    GameLayer::onEnterTransitionDidFinish();
    if (!tutorial_) return;
    if (tutorial_->locked()) {
        showFirstTimeHints();
    } else if (WorkBenchTutorial::due() == WorkBenchTutorial::Kind::ShelfHint) {
        scrollShelf();
    }
}

void WorkBenchLayer::onExit() {
    GameLayer::onExit();
    if (tutorial_) tutorial_->cancel();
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
    if (state.selectedWorkSurface == static_cast<std::int32_t>(WorkSurfaceShirtArms) &&
        !armsOutline_) {
        state.selectedWorkSurface = static_cast<std::int32_t>(WorkSurfaceShirtBody);
    }
    workSurface_->selectContainer(static_cast<WorkSurfaceIndex>(state.selectedWorkSurface));
    workSurface_->setSoundIsActive(true);
}

void WorkBenchLayer::loadDecorationsData() {
    decorationsData_ = engine::PropertyList();
    const auto* files = platform::Services::current().files;
    if (!files) return;
    std::string reason;
    auto root = engine::PropertyList::readFile(files->bundleFile(kDecorationsFile), reason);
    if (!root) {
        platform::log("%s: %s; every decoration is silent", kDecorationsFile, reason.c_str());
        return;
    }
    const engine::PropertyList* records = root->get("Decorations");
    if (!records || !records->isDictionary()) {
        platform::log("%s: no \"Decorations\" dictionary; every decoration is silent",
                      kDecorationsFile);
        return;
    }
    decorationsData_ = *records;
}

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

    auto back = imageButton("back_button.png", "back_button_big.png",
                            [this](engine::MenuItem* pressed) { goToDressingRoom(pressed); });
    const engine::Size size = back ? back->contentSize() : engine::Size{};
    backMenu_ = menuWith(back, {size.width / 2 + 5, win.height - size.height / 2 - 5});
    addChild(backMenu_, kBackMenuZ);

    loadSpriteFrames("Decorations.plist");

    // The camera page: no camera or photo library source on this platform yet.
    std::vector<std::shared_ptr<ShelfItem>> cameraItems;

    std::vector<std::shared_ptr<ShelfPage>> pages;
    const auto& tints = pageTints();
    const auto& names = swatchNames();
    for (int p = 0; p < kPrintPages; ++p) {
        std::vector<std::string> pageNames(names.begin() + p * kSwatchesPerPage,
                                           names.begin() + (p + 1) * kSwatchesPerPage);
        pages.push_back(ShelfPage::create(ShelfType::Patterns, createPatternsInList(pageNames),
                                          tints[std::size_t(p)], tints[std::size_t(p + 1)], p == 0,
                                          false));
    }
    pages.push_back(ShelfPageCamera::create(std::move(cameraItems), tints[3], tints[4]));
    const auto& decorations = decorationPages();
    for (int p = 0; p < kDecorationPages; ++p) {
        const std::size_t index = std::size_t(4 + p);
        const bool last = p == kDecorationPages - 1;
        std::vector<std::shared_ptr<ShelfItem>> items;
        for (const auto& entry : decorations[std::size_t(p)]) {
            items.push_back(createDecorationWithName(entry.name, entry.flat));
        }
        pages.push_back(ShelfPage::create(ShelfType::Decorations, std::move(items), tints[index],
                                          tints[last ? index : index + 1], false, last));
    }
    for (const auto& page : pages) {
        for (const auto& item : page->shelfItems()) item->setGameLayer(self);
    }

    auto shelf = Shelf::create(std::move(pages), false);
    const float shelfHeight = shelf->contentSize().height;
    const float y = shelfHeight / 2 - shelfDrop();
    shelf->setAnchorPoint({0, 0.5f});
    shelf->setPosition({0, y});
    addChild(shelf, kShelfZ);
    shelf->setBrowseSoundName("detail_swipe.caf");
    shelf->setSoundIsActive(true);
    shelf->selectPage(state.selectedShelfPage, false);
    setShelf(std::move(shelf));
}

std::vector<std::shared_ptr<ShelfItem>> WorkBenchLayer::createPatternsInList(
    const std::vector<std::string>& names) {
    auto self = std::static_pointer_cast<GameLayer>(shared_from_this());
    std::vector<std::shared_ptr<ShelfItem>> items;
    items.reserve(names.size());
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
    item->setSound(decorationSound(name));
    return item;
}

// ---- Touches

void WorkBenchLayer::setupGestures() {
    auto router = UserInteractionWorkBench::create(shelf());
    setUserInteraction(router);
    GameLayer::setupGestures();
    router->addScrollableWorkSurface(workSurface_);

    std::weak_ptr<UserInteraction> weak = router;
    auto rotation = engine::RotationGestureRecognizer::create();
    rotation->addTarget([weak](engine::GestureRecognizer& r) {
        if (auto target = weak.lock()) target->rotate(r);
    });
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

void WorkBenchLayer::cleanUpGestureRecognizers() {
    // The base takes every recogniser it added off the view, the rotation and pinch included.
    removeGestureRecognizers();
    rotationGr_.reset();
    pinchGr_.reset();
}

std::shared_ptr<WorkSurface> WorkBenchLayer::workSurface() const {
    return workSurface_;
}

// ---- Movable prints of earlier visits

void WorkBenchLayer::placeRestoredPrintHome(ShelfItemPattern& print) {
    const auto& pages = shelf()->shelfPages();
    for (const auto& page : pages) {
        for (const auto& item : page->shelfItems()) {
            if (item.get() != &print && item->thumbName() == print.thumbName()) {
                print.setPage(page);
                print.setHomePosition(item->homePosition());
                return;
            }
        }
    }
    // No twin on the shelf: the third spot of the first print page, lowered a little.
    const auto& first = pages.front();
    const engine::Size spot = first->spotSize();
    print.setPage(first);
    print.setHomePosition({spot.width * 2.5f, spot.height / 2 - (engine::isTablet() ? 8.f : 4.f)});
}

void WorkBenchLayer::setupDraggablePatterns() {
    auto& state = GameManager::sharedManager();
    auto self = std::static_pointer_cast<GameLayer>(shared_from_this());
    const std::pair<std::shared_ptr<ShelfItemPattern>*, GarmentContainer*> restored[] = {
        {&state.draggablePatternShirtBody, garmentContainerShirtBody_.get()},
        {&state.draggablePatternShirtArms, garmentContainerShirtArms_.get()},
        {&state.draggablePatternPants, garmentContainerPants_.get()}};
    for (const auto& [slot, board] : restored) {
        const auto& print = *slot;
        if (!print) continue;
        print->setGameLayer(self);
        board->setCurrentDraggablePattern(print);
        board->addLooseItem(print, 0);
        placeRestoredPrintHome(*print);
    }
}

void WorkBenchLayer::renderNewPatternOntoOldPatterns(GarmentContainer& board) {
    const auto print = board.draggablePattern();
    if (!print) return;
    if (board.oldPatternTexture()) {
        print->renderOntoTexture(*board.oldPatternTexture());
    } else {
        platform::log("Workbench: the %s board has no pattern to bake a print into",
                      board.garmentType().c_str());
    }
    print->removeFromParent(false);
    print->unloadFullSizeImage();
}

// ---- Decorations of earlier visits

void WorkBenchLayer::loadDecorations() {
    const auto& state = GameManager::sharedManager();
    loadDecorationsFromList(state.decorationsBody, *garmentContainerShirtBody_);
    loadDecorationsFromList(state.decorationsPants, *garmentContainerPants_);
    loadDecorationsFromList(state.decorationsLeftArm, *garmentContainerShirtArms_, true);
    loadDecorationsFromList(state.decorationsRightArm, *garmentContainerShirtArms_, false);
}

namespace {

// Puts a saved decoration back on `board`, at its saved place in the space of `shading`.
void restoreDecoration(const std::shared_ptr<ShelfItemDecoration>& d, GarmentContainer& board,
                       const engine::Node& shading, const std::shared_ptr<GameLayer>& layer) {
    const auto& container =
        d->isFlat() ? board.decorationsContainerFlat() : board.decorationsContainer();
    if (!container) return;
    const engine::Vec2 world = shading.convertToWorldSpace(d->positionOnWorkBench());
    d->setPosition(container->convertToNodeSpace(world));
    d->setGameLayer(layer);
    // It was part of a worn garment piece in the dressing room.
    d->removeFromParent(true);
    container->addChild(d, d->isFlat() ? 0 : ShelfItemDecoration::kOnBoardZOrder);
    d->setIsThumb(false);
    d->setIsDragging(false);
    d->setWasPlaced(true);
    d->setVisible(true);
    d->setOpacity(255);
    board.addLooseItem(d, static_cast<std::int32_t>(board.looseItems().size()));
    d->setScale(d->scaleInDressingRoom() * board.scaleFactor());
}

}  // namespace

void WorkBenchLayer::loadDecorationsFromList(
    const std::vector<std::shared_ptr<ShelfItemDecoration>>& list, GarmentContainer& board) {
    auto self = std::static_pointer_cast<GameLayer>(shared_from_this());
    const auto& shading = board.shadowContainer();
    if (!shading) return;
    for (const auto& d : list) {
        if (d) restoreDecoration(d, board, *shading, self);
    }
    if (userInteraction()) userInteraction()->sortLooseItems();
}

void WorkBenchLayer::loadDecorationsFromList(
    const std::vector<std::shared_ptr<ShelfItemDecoration>>& list, GarmentContainerArms& board,
    bool left) {
    auto self = std::static_pointer_cast<GameLayer>(shared_from_this());
    const auto& sleeve = left ? board.shadowContainerLeft() : board.shadowContainerRight();
    if (!sleeve) return;
    auto& invisible = left ? invisibleDecorationsLeft_ : invisibleDecorationsRight_;
    for (const auto& d : list) {
        if (!d) continue;
        restoreDecoration(d, board, *sleeve, self);
        if (!sleeve->isVisible()) {
            // On a bare arm: kept, out of sight, for the sleeve it came from.
            d->setVisible(false);
            invisible.push_back(d);
        }
    }
    if (userInteraction()) userInteraction()->sortLooseItems();
}

std::vector<GarmentContainer*> WorkBenchLayer::boardsInSaveOrder() const {
    return {garmentContainerShirtBody_.get(), garmentContainerShirtArms_.get(),
            garmentContainerPants_.get()};
}

// ---- Saving and leaving

void WorkBenchLayer::goToDressingRoom(engine::MenuItem* /*item*/) {
    if (!beginLeaving(backMenu_.get())) return;
    texturesToUnload_ = {"workbench_background.pvr.ccz", "workbench_swipeBackground.pvr.ccz",
                         "workbench_GUI.png", "Tutorial_GUI.png"};
    cleanUpGestureRecognizers();
    std::weak_ptr<WorkBenchLayer> weak =
        std::static_pointer_cast<WorkBenchLayer>(shared_from_this());
    // Nothing is baked in mid-air: a print or decoration still held is let go first.
    letGoOfLiftedItems([weak] {
        if (auto layer = weak.lock()) layer->leaveForDressingRoom();
    });
}

bool WorkBenchLayer::dropStillLanding() const {
    // A dropped print becomes its board's movable print a moment after it lands.
    for (auto* board : boardsInSaveOrder()) {
        if (!board->oldPattern()) continue;
        for (const auto& node : board->oldPattern()->children()) {
            auto print = std::dynamic_pointer_cast<ShelfItemPattern>(node);
            if (print && print != board->draggablePattern()) return true;
        }
    }
    return false;
}

void WorkBenchLayer::leaveForDressingRoom() {
    savePatterns();
    saveDecorations();
    auto& state = GameManager::sharedManager();
    state.shirtBodyOutline.reset();
    state.shirtArmsOutline.reset();
    state.pantsOutline.reset();
    state.selectedShelfPage = shelf() ? shelf()->currentPage() : 0;
    platform::SoundEngine::shared().playEffect("button_press.caf");
    fadeTo(LoadingLayer::transitionToDressingRoomWithColor({255, 255, 255, 255}, true, false),
           {255, 255, 255});
}

void WorkBenchLayer::savePatterns() {
    auto& state = GameManager::sharedManager();
    state.selectedWorkSurface = static_cast<std::int32_t>(workSurface_->selectedWorkSurface());

    state.draggablePatternShirtBody = garmentContainerShirtBody_->draggablePattern();
    state.draggablePatternShirtArms = garmentContainerShirtArms_->draggablePattern();
    state.draggablePatternPants = garmentContainerPants_->draggablePattern();
    for (const auto& print : {state.draggablePatternShirtBody, state.draggablePatternShirtArms,
                              state.draggablePatternPants}) {
        if (print) print->setGameLayer(nullptr);
    }

    // The next visit's base: each board's pattern as it is, without its movable print.
    const float scale = engine::Director::current()->contentScaleFactor();
    const auto shader = QKRenderUtils::shader(QKRenderUtils::kDefaultShader);
    auto copy = [&](const GarmentContainer& board) -> std::shared_ptr<engine::Texture2D> {
        const auto& source = board.oldPatternTexture();
        if (!source) return nullptr;
        const engine::Size size = source->contentSize(scale);
        auto target = QKRenderUtils::createEmptyTextureWithSize(size);
        if (!target) {
            platform::log("Workbench: no texture to copy the %s pattern into",
                          board.garmentType().c_str());
            return nullptr;
        }
        QKRenderUtils::renderTexture(*source, *target, {0, 0, 1, 1},
                                     {0, 0, size.width, size.height}, 0, shader, GL_SRC_ALPHA,
                                     GL_ONE_MINUS_SRC_ALPHA);
        return target;
    };
    state.oldShirtBodyPatterns = copy(*garmentContainerShirtBody_);
    state.oldPantsPatterns = copy(*garmentContainerPants_);
    state.oldShirtArmsPatterns = copy(*garmentContainerShirtArms_);

    for (auto* board : boardsInSaveOrder()) {
        if (board->draggablePattern()) renderNewPatternOntoOldPatterns(*board);
    }
    state.shirtBodyPattern = garmentContainerShirtBody_->oldPatternTexture();
    state.shirtArmsPattern = garmentContainerShirtArms_->oldPatternTexture();
    state.pantsPattern = garmentContainerPants_->oldPatternTexture();

    for (const auto& print : {state.draggablePatternShirtBody, state.draggablePatternShirtArms,
                              state.draggablePatternPants}) {
        if (print) print->unloadFullSizeImage();
    }
}

// ---- Saving the decorations

namespace {

// The values a saved decoration takes for its next use, `onWorkBench` in the garment's own
// space (the board's or the sleeve's shading node).
void keepForNextUse(ShelfItemDecoration& d, const GarmentContainer& board,
                    engine::Vec2 onWorkBench) {
    const auto& pattern = board.oldPattern();
    const float patternScale = pattern && pattern->scaleX() != 0 ? pattern->scaleX() : 1;
    d.setScaleInDressingRoom(d.scaleX() / patternScale);
    d.setPositionOnWorkBench(onWorkBench);
    if (d.isFlat() && pattern) {
        // Where it is drawn into the pattern texture.
        d.setPositionInDressingRoom(pattern->convertToNodeSpace(d.worldPosition()));
    } else {
        d.setPositionInDressingRoom(onWorkBench);
    }
    d.setGameLayer(nullptr);
}

std::vector<std::shared_ptr<ShelfItemDecoration>> decorationsOf(const GarmentContainer& board) {
    std::vector<std::shared_ptr<ShelfItemDecoration>> found;
    for (const auto& item : board.looseItems()) {
        if (auto d = std::dynamic_pointer_cast<ShelfItemDecoration>(item)) found.push_back(d);
    }
    return found;
}

bool contains(const std::vector<std::shared_ptr<ShelfItemDecoration>>& list,
              const ShelfItemDecoration* d) {
    return std::any_of(list.begin(), list.end(), [d](const auto& e) { return e.get() == d; });
}

// Width plus height of the overlap of two rectangles that touch or overlap.
float overlapExtent(const engine::Rect& a, const engine::Rect& b) {
    const float w = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const float h = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return w + h;
}

}  // namespace

WorkBenchLayer::Sleeve WorkBenchLayer::chooseSleeve(const SleeveCandidate& c) {
    if (c.invisibleLeft) return Sleeve::Left;
    if (c.invisibleRight) return Sleeve::Right;
    const bool leftUsable = c.leftShown || c.itemHidden;
    const bool rightUsable = c.rightShown || c.itemHidden;
    if (leftUsable && c.sleeveLeft.containsPoint(c.centreLeft)) return Sleeve::Left;
    if (rightUsable && c.sleeveRight.containsPoint(c.centreRight)) return Sleeve::Right;
    const bool onLeft = leftUsable && QKGeometryUtils::rectsIntersect(c.boxLeft, c.sleeveLeft);
    const bool onRight = rightUsable && QKGeometryUtils::rectsIntersect(c.boxRight, c.sleeveRight);
    if (onLeft && onRight) {
        return overlapExtent(c.boxRight, c.sleeveRight) > overlapExtent(c.boxLeft, c.sleeveLeft)
                   ? Sleeve::Right
                   : Sleeve::Left;
    }
    if (onLeft) return Sleeve::Left;
    if (onRight) return Sleeve::Right;
    return Sleeve::None;
}

void WorkBenchLayer::saveDecorations() {
    auto& state = GameManager::sharedManager();
    state.decorationsBody.clear();
    state.decorationsPants.clear();
    state.decorationsLeftArm.clear();
    state.decorationsRightArm.clear();
    saveDecorationsFromContainer(*garmentContainerShirtBody_, state.decorationsBody);
    saveDecorationsFromContainer(*garmentContainerPants_, state.decorationsPants);
    saveDecorationsFromArmContainer(*garmentContainerShirtArms_, state.decorationsLeftArm,
                                    state.decorationsRightArm);
}

void WorkBenchLayer::saveDecorationsFromContainer(
    GarmentContainer& board, std::vector<std::shared_ptr<ShelfItemDecoration>>& list) {
    const auto& shading = board.shadowContainer();
    for (const auto& d : decorationsOf(board)) {
        const engine::Vec2 world = d->worldPosition();
        keepForNextUse(*d, board, shading ? shading->convertToNodeSpace(world) : world);
        list.push_back(d);
    }
}

void WorkBenchLayer::saveDecorationsFromArmContainer(
    GarmentContainerArms& board, std::vector<std::shared_ptr<ShelfItemDecoration>>& left,
    std::vector<std::shared_ptr<ShelfItemDecoration>>& right) {
    const auto& leftSleeve = board.shadowContainerLeft();
    const auto& rightSleeve = board.shadowContainerRight();
    if (!leftSleeve || !rightSleeve) return;
    auto rectOf = [](const engine::Node& sleeve) {
        return engine::Rect(0, 0, sleeve.contentSize().width, sleeve.contentSize().height);
    };
    for (const auto& d : decorationsOf(board)) {
        const engine::Vec2 world = d->worldPosition();
        const engine::Size size{d->contentSize().width * d->scaleX(),
                                d->contentSize().height * d->scaleY()};
        auto boxAround = [size](engine::Vec2 c) {
            return engine::Rect(c.x - size.width / 2, c.y - size.height / 2, size.width,
                                size.height);
        };
        SleeveCandidate c;
        c.centreLeft = leftSleeve->convertToNodeSpace(world);
        c.centreRight = rightSleeve->convertToNodeSpace(world);
        c.boxLeft = boxAround(c.centreLeft);
        c.boxRight = boxAround(c.centreRight);
        c.sleeveLeft = rectOf(*leftSleeve);
        c.sleeveRight = rectOf(*rightSleeve);
        c.leftShown = leftSleeve->isVisible();
        c.rightShown = rightSleeve->isVisible();
        c.itemHidden = !d->isVisible();
        c.invisibleLeft = contains(invisibleDecorationsLeft_, d.get());
        c.invisibleRight = contains(invisibleDecorationsRight_, d.get());
        switch (chooseSleeve(c)) {
            case Sleeve::Left:
                keepForNextUse(*d, board, c.centreLeft);
                left.push_back(d);
                break;
            case Sleeve::Right:
                keepForNextUse(*d, board, c.centreRight);
                right.push_back(d);
                break;
            case Sleeve::None:
                platform::log("Workbench: decoration %s lies on neither sleeve and is not kept",
                              d->thumbName().c_str());
                break;
        }
    }
}

}  // namespace game
