/*
 * Builds the dressing room around one figure, routes touches to that figure and hands over to the
 * character menu, the workbench or the photo scene. A room is made with its name and patterns,
 * loads its manifest, builds its nodes in postInit() and comes alive in
 * onEnterTransitionDidFinish(), which either wakes the figure or starts the first visit's
 * demonstration. GameManager carries state between scenes: patterns and decorations come in from
 * it, and garment outlines go out to it for the workbench. The ways out claim the exit first, then
 * switch gestures off, let lifted items settle and leave.
 */
#include "game/scenes/DressingRoomLayer.h"

#include "engine/Director.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Random.h"
#include "engine/input/GestureView.h"
#include "engine/input/PanGestureRecognizer.h"
#include "engine/input/TapGestureRecognizer.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/Transition.h"
#include "engine/textures/Texture2D.h"
#include "game/app/CameraSettings.h"
#include "game/app/LoadingLayer.h"
#include "game/app/SceneManifest.h"
#include "game/characters/Character.h"
#include "game/characters/CharacterAccessory.h"
#include "game/characters/Head.h"
#include "game/garments/ArmPiece.h"
#include "game/garments/Arms.h"
#include "game/garments/GarmentMask.h"
#include "game/garments/LegPiece.h"
#include "game/garments/Pants.h"
#include "game/garments/Shirt.h"
#include "game/garments/UpperBodyPiece.h"
#include "game/interaction/UserInteraction.h"
#include "game/render/AnimationHelper.h"
#include "game/render/QKGeometryUtils.h"
#include "game/render/QKRenderUtils.h"
#include "game/scenes/AccessoryBox.h"
#include "game/scenes/DressingRoomHints.h"
#include "game/scenes/FramedPicture.h"
#include "game/scenes/RoomBackdrop.h"
#include "game/scenes/TutorialArt.h"
#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfItemAccessory.h"
#include "game/shelves/ShelfPage.h"
#include "game/state/GameManager.h"
#include "game/workbench/DesignKeeper.h"
#include "game/workbench/ShelfItemDecoration.h"
#include "platform/camera/CameraQuery.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundEngine.h"

namespace game {

namespace {

// The curtain's cloth right of its gathered edge, below the rod, in bands down the drape (the
// curtain's content space, y up): opaque in its art, a point clear of any soft edge, so drawn
// without blending.
std::vector<engine::Rect> curtainCore(engine::Size curtain) {
    // Tops and bottoms count down from the art's top, while the rectangles count up from its
    // bottom. The first band at phone size becomes x 16, y 568 - 64 = 504, width 150 - 16 = 134,
    // height 54. Neighbouring bands share an edge, so the core has no gaps.
    const struct {
        float top, bottom, left;  // in points from the art's top
    } bands[] = {{10, 64, 16},   {64, 128, 33},  {128, 192, 57}, {192, 256, 83},
                 {256, 384, 95}, {384, 448, 82}, {448, 512, 71}, {512, 568, 61}};
    constexpr float kWidth = 150, kHeight = 568;
    // Points of the art's phone size; a tablet's art may be twice as many.
    const float k = curtain.width / kWidth;
    std::vector<engine::Rect> core;
    for (const auto& b : bands) {
        core.emplace_back(b.left * k, (kHeight - b.bottom) * k, (kWidth - b.left) * k,
                          (b.bottom - b.top) * k);
    }
    return core;
}

// The game state's decorations, for the figure to wear.
Character::SavedDecorations savedDecorations() {
    const auto& state = GameManager::sharedManager();
    auto worn = [](const DecorationList& list) {
        return std::vector<std::shared_ptr<WornDecoration>>(list.begin(), list.end());
    };
    // Filled by position: body, pants, left arm, right arm. Swapping two entries would compile and
    // dress the wrong garment.
    return {worn(state.decorationsBody), worn(state.decorationsPants),
            worn(state.decorationsLeftArm), worn(state.decorationsRightArm)};
}

// The room's own atlases (the figure's come with the character) and sounds.
const SceneManifest& roomManifest() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid
    // for the rooms that load from it and the ways out that unload by it.
    static const SceneManifest manifest{
        {"background.pvr.ccz", "background_curtain.png", "AccessoriesShelf.png", "main_GUI.png",
         kTutorialAtlas},
        {"acc_hat.caf", "acc_cloth.caf", "acc_bijoux.caf", "acc_glasses.caf", "acc_necklace.caf",
         "acc_shoes.caf", "acc_remove.caf", "garment_stretch.caf", "shelf_open.caf",
         "shelf_browse.caf", "shelf_close.caf",
         // Played here too, and shared with other scenes.
         "button_press.caf", "detail_open.caf", "detail_cloth.caf", "detail_deco_pickup_soft.caf",
         "detail_camera.caf"}};
    return manifest;
}

// Both chances are thresholds a random number must exceed: 0.6 makes the figure look at its
// garments in about two drags of five, 0.5 makes it watch a returning item half the time.
constexpr float kLookChance = 0.6f;
constexpr float kSeeOffChance = 0.5f;
constexpr float kSeeOffTime = 0.6f;

// One list for loading and unloading, so the two cannot drift apart. A figure named "x" needs
// x_body.png and x_face.pvr.ccz.
std::vector<std::string> figureAtlases(const std::string& name) {
    return {name + "_body.png", name + "_face.pvr.ccz"};
}

// Covers the node itself and everything below it; differing opacities among the children are lost.
void setOpacityDeep(engine::Node& node, std::uint8_t opacity) {
    node.setOpacity(opacity);
    for (const auto& child : node.children()) setOpacityDeep(*child, opacity);
}

void playSound(const std::string& name) {
    platform::SoundEngine::shared().playEffect(name);
}

// A full-screen holder whose children are placed in screen positions while it rests.
std::shared_ptr<engine::Node> screenHolder(engine::Size win) {
    // With its centre on the screen's centre and the screen's size, the holder's origin falls on
    // the screen's. Moving the holder carries all its children along, which is how the accessory
    // boxes slide.
    auto node = engine::Node::create();
    node->setAnchorPoint({0.5f, 0.5f});
    node->setContentSize(win);
    node->setPosition({win.width / 2, win.height / 2});
    return node;
}

}  // namespace

// Gives the loading layer a way to make this room by name. Each request makes a new room for the
// character it names.
void DressingRoomLayer::registerScene() {
    LoadingLayer::registerScene(LoadingLayer::kDressingRoom,
                                [](const LoadingLayer::SceneRequest& request) {
                                    return std::static_pointer_cast<engine::Node>(
                                        layerWithCharacter(request.characterName));
                                });
}

// The patterns are those the game state holds at this moment; prepareToLeaveScene() clears them
// there when the player goes to the workbench.
std::shared_ptr<DressingRoomLayer> DressingRoomLayer::layerWithCharacter(const std::string& name) {
    auto& state = GameManager::sharedManager();
    return initWithCharacter(name, state.shirtBodyPattern, state.shirtArmsPattern,
                             state.pantsPattern);
}

std::shared_ptr<DressingRoomLayer> DressingRoomLayer::initWithCharacter(
    const std::string& name, std::shared_ptr<engine::Texture2D> shirtBodyPattern,
    std::shared_ptr<engine::Texture2D> shirtArmsPattern,
    std::shared_ptr<engine::Texture2D> pantsPattern) {
    // Makes the room without its nodes: they need the atlases listed below, so postInit() builds
    // them later from the name and patterns stored here.
    auto layer = std::make_shared<DressingRoomLayer>();
    layer->initWithColor(kColor);
    layer->characterName_ = name;
    layer->shirtBodyPattern_ = std::move(shirtBodyPattern);
    layer->shirtArmsPattern_ = std::move(shirtArmsPattern);
    layer->pantsPattern_ = std::move(pantsPattern);
    // The figure's art comes in through the loading screen too: its pieces find their cuts'
    // sheets in the caches and let go of them when they go.
    std::vector<std::string> figure = figureAtlases(name);
    // The outfit's atlases join the loading list, but not the lists that the ways out pass to
    // unloadWhenFreed().
    for (const auto& atlas : Character::outfitAtlases()) figure.push_back(atlas);
    layer->useLoadedManifest(roomManifest(), std::move(figure));
    return layer;
}

// The room holds its sounds from when it is made until it is freed (through its manifest). The
// sound engine counts holders, so a room freed after the next scene was made (its way out cut
// short by another) lets go of its own hold only, never of the one that scene took on a sound
// they share.
DressingRoomLayer::DressingRoomLayer() = default;

DressingRoomLayer::~DressingRoomLayer() {
    // This detaches the holders from the room, but the members still own them, so the figure's
    // parent can be compared with backgroundFront_ afterwards.
    removeAllChildren(true);
    // The photo scene may have adopted the figure: only take it from the room.
    if (character_ && character_->parent() == backgroundFront_.get()) {
        character_->removeFromParent(true);
    }
}

void DressingRoomLayer::preloadTexturesWithTarget(const std::shared_ptr<PreloadTarget>& target) {
    preloadManifest(target);
}

// The order matters. The figure comes before the shelf, whose items depend on its name; the shelf
// before the gestures, which are given it; saved accessories after both. prepareFirstVisit() is
// last because it moves and disables what the others built.
void DressingRoomLayer::postInit() {
    const engine::Size win = engine::screenSize();
    const bool pad = engine::isTablet();
    // On a tablet with a content scale of 2 the backgrounds and the curtain are drawn at twice
    // their size. Without a current director they keep their own size.
    const bool doubled = pad && engine::Director::current() &&
                         engine::Director::current()->contentScaleFactor() == 2;

    backgroundBack_ = screenHolder(win);
    backgroundMiddle_ = screenHolder(win);
    backgroundFront_ = screenHolder(win);
    const std::pair<std::shared_ptr<engine::Node>, const char*> layers[] = {
        {backgroundBack_, "background_back-hd2.png"},
        {backgroundMiddle_, "background_middle-hd2.png"},
        {backgroundFront_, "background_front-hd2.png"}};
    std::shared_ptr<engine::Sprite> backSprite, middleSprite;
    for (const auto& [holder, frame] : layers) {
        auto sprite = frameSpriteOrBlank(frame);
        // The wall and floor hide the room's colour and everything before them.
        sprite->setOpaque(holder == backgroundBack_);
        sprite->setPosition({win.width / 2, win.height / 2});
        if (doubled) sprite->setScale(2);
        holder->addChild(sprite, 1);
        // Both sprites are kept from the loop because the backdrop below is built from them. The
        // middle holder is passed as well, and a null backdrop leaves the plain sprites in place.
        if (holder == backgroundBack_) backSprite = sprite;
        if (holder == backgroundMiddle_) middleSprite = sprite;
    }
    backdrop_ = RoomBackdrop::create(backSprite, backgroundMiddle_, middleSprite);
    if (backdrop_) backgroundBack_->addChild(backdrop_, 0);
    addChild(backgroundBack_, kBackgroundBackZ);
    addChild(backgroundMiddle_, kBackgroundMiddleZ);
    addChild(backgroundFront_, kBackgroundFrontZ);

    curtain_ = frameSpriteOrBlank("background_curtain-hd2.png");
    curtain_->setAnchorPoint({1, 1});
    // Anchored at its top right corner, the curtain hangs from the top edge and reaches 30 points
    // (12 on a tablet) past the right one.
    curtain_->setPosition({win.width + (pad ? 12.f : 30.f), win.height});
    if (doubled) curtain_->setScale(2);
    curtain_->setOpaqueCore(curtainCore(curtain_->contentSize()));
    backgroundFront_->addChild(curtain_, kCurtainZ);

    character_ = Character::initWithName(characterName_, shirtBodyPattern_, shirtArmsPattern_,
                                         pantsPattern_, savedDecorations());
    // The room is still built without a figure. The shelf then has no items and touches on the
    // figure do not begin, so later code has to check character_ before using it.
    if (character_) {
        character_->setPosition({win.width / 2, win.height / 2});
        character_->setAnchorPoint({0.5f, 0.5f});
        character_->setIsInPhotoMode(false);
        backgroundFront_->addChild(character_, kFigureZ);
    } else {
        platform::logWarning("Game", "Dressing room: no figure for \"%s\"", characterName_.c_str());
    }

    loadAccessories();
    setupGUI();
    setupGestures();
    restoreSavedAccessories();
    platform::SoundEngine::shared().setBackgroundMusicVolume(1.0f);
    // The patterns have been handed to the figure, so the room drops its own references. The game
    // state's references are separate and stay.
    shirtBodyPattern_.reset();
    shirtArmsPattern_.reset();
    pantsPattern_.reset();

    // The flag is read here and again on entering, and cleared when the demonstration starts, so
    // both places agree on whether this is a first visit.
    if (GameManager::sharedManager().selectedFirstCharacter) prepareFirstVisit();
}

void DressingRoomLayer::prepareFirstVisit() {
    // DressingRoomHints slides the boxes back by its own constant, 200 times the idiom unit.
    // Change the two together.
    const float shift = engine::isTablet() ? 400.f : 200.f;
    for (const auto& menu : {backMenu_, cameraMenu_, screenShotMenu_}) setOpacityDeep(*menu, 0);
    // The workbench box goes left and the accessory boxes go right, each away from the middle of
    // the screen.
    detailViewBoxContainer_->setPosition(detailViewBoxContainer_->position() -
                                         engine::Vec2{shift, 0});
    for (const auto& box : {accessoriesBoxBack_, accessoriesBoxFront_}) {
        box->setPosition(box->position() + engine::Vec2{shift, 0});
    }
    // Five menus are switched off, two more than were made transparent: the workbench and
    // accessory menus sit in boxes that are shifted aside instead.
    for (const auto& menu :
         {backMenu_, cameraMenu_, screenShotMenu_, showAccMenu_, detailViewMenu_}) {
        menu->setEnabled(false);
    }
    // An alpha of 170 out of 255 darkens the room by two thirds. The veil is a child of
    // backgroundFront_; the demonstration's hand is added to the room itself and does not belong
    // to what it dims.
    blackLayer_ = engine::LayerColor::create({0, 0, 0, 170}, backgroundFront_->contentSize());
    blackLayer_->setAnchorPoint({0, 0});
    blackLayer_->setPosition({0, 0});
    backgroundFront_->addChild(blackLayer_, kVeilZ);
    if (character_ && character_->shirt()) {
        // The demonstration lifts this once its stretches are done, at kShirtFree.
        character_->shirt()->upperBody()->setInteractionDisabled(true);
    }
    // A child's tap would change a cut under the hand: the figure listens again at the end.
    for (const auto& recognizer : {tapGrCharacter_, dragGrCharacter_}) {
        if (recognizer) recognizer->setEnabled(false);
    }
}

// Ties a button to one of the room's own methods. The menu starts at the origin because callers
// measure its item first and place it afterwards. The callback holds a plain pointer to the room,
// so the menu must not be pressed after the room is gone.
std::shared_ptr<engine::Menu> DressingRoomLayer::menuWithFrames(
    const std::string& normal, const std::string& selected,
    void (DressingRoomLayer::*action)(engine::MenuItem*)) {
    return menuWith(
        imageButton(normal, selected,
                    [this, action](engine::MenuItem* pressed) { (this->*action)(pressed); }),
        {0, 0});
}

namespace {
// A menu's size is taken from its first item. An empty menu counts as zero, which leaves its place
// to be worked out from the margins alone.
engine::Size itemSize(const engine::Menu& menu) {
    return menu.children().empty() ? engine::Size{} : menu.children().front()->contentSize();
}
}  // namespace

// The room's boxes are drawn for the tablet's 768-point width (384 on phones): the part of that
// width the screen does not show is cut evenly from both sides.
float DressingRoomLayer::boxesOverhang() {
    const float drawnWidth = engine::isTablet() ? 768.f : 384.f;
    return (drawnWidth - engine::screenSize().width) / 2;
}

// Negative, so the boxes stand a little below the screen's bottom edge.
float DressingRoomLayer::boxesLift() {
    return engine::isTablet() ? -20.f : -10.f;
}

// The shelf comes first because it creates the two holders that the accessory box is put into.
void DressingRoomLayer::setupGUI() {
    setupAccessoryShelf();
    setupCornerButtons();
    setupWorkBenchBox();
    setupAccessoryBox();
}

void DressingRoomLayer::setupAccessoryShelf() {
    const engine::Size win = engine::screenSize();
    const bool pad = engine::isTablet();
    accessoriesBoxFront_ = screenHolder(win);
    accessoriesBoxBack_ = screenHolder(win);
    backgroundFront_->addChild(accessoriesBoxFront_, kAccessoriesBoxFrontZ);
    backgroundFront_->addChild(accessoriesBoxBack_, kAccessoriesBoxBackZ);

    std::vector<std::shared_ptr<ShelfPage>> pages;
    for (int i = 0; i < AccessoryCatalogue::kPages; ++i) {
        std::vector<std::shared_ptr<ShelfItem>> items;
        for (const char* key : AccessoryCatalogue::pages()[std::size_t(i)]) {
            // A key that yields no item is skipped, so a page can be shorter than its catalogue
            // entry, or empty.
            if (auto item = createAccessoryWithName(key)) items.push_back(item);
        }
        // The two flags mark the first and the last page.
        pages.push_back(ShelfPage::create(ShelfType::Accessories, std::move(items), {255, 255, 255},
                                          {255, 255, 255}, i == 0,
                                          i == AccessoryCatalogue::kPages - 1));
    }
    auto shelf = Shelf::create(std::move(pages), true);
    setShelf(shelf);
    // The accessory box starts closed, so its shelf must not answer touches yet.
    shelf->setEnabled(false);
    shelf->setAnchorPoint({0.5f, 1});
    const float w = shelf->contentSize().width;
    // The shelf hangs from its top centre. On a phone 320 points wide its right edge is at 320 +
    // 32 - 8 = 344 whatever its width, and its top is at 86.
    shelf->setPosition(
        {win.width - w / 2 + boxesOverhang() - (pad ? 16.f : 8.f), pad ? 172.f : 86.f});
    accessoriesBoxBack_->addChild(shelf, kBoxPartsZ);
    shelf->selectPage(0, false);
    // The first page is chosen before the browse sound is named and switched on, so opening the
    // room does not count as browsing.
    shelf->setBrowseSoundName("shelf_browse.caf");
    shelf->setSoundIsActive(true);
}

void DressingRoomLayer::setupCornerButtons() {
    const engine::Size win = engine::screenSize();
    const bool pad = engine::isTablet();
    const float margin = pad ? 10.f : 5.f;
    backMenu_ = menuWithFrames("character_select_button.png", "character_select_button_big.png",
                               &DressingRoomLayer::goToCharacterMenu);
    engine::Size s = itemSize(*backMenu_);
    // Places the item's centre, so half its size plus the margin keeps its edges off the corner. A
    // phone button 60 points square sits 35 points from the left and from the top.
    backMenu_->setPosition({s.width / 2 + margin, win.height - s.height / 2 - margin});
    addChild(backMenu_, kButtonsZ);

    screenShotMenu_ = menuWithFrames("photo_camera_button.png", "photo_camera_button_big.png",
                                     &DressingRoomLayer::pressedScreenshotButton);
    s = itemSize(*screenShotMenu_);
    screenShotMenu_->setPosition(
        {win.width - s.width / 2 - margin, win.height - s.height / 2 - margin});
    addChild(screenShotMenu_, kButtonsZ);

    cameraMenu_ =
        menuWithFrames("photobackground_camera_button.png", "photobackground_camera_button_big.png",
                       &DressingRoomLayer::pressedCameraButton);
    s = itemSize(*cameraMenu_);
    // Lined up under the screenshot button. With items of equal height the gap between them is 10
    // points, or 20 on a tablet.
    cameraMenu_->setPosition({screenShotMenu_->position().x,
                              screenShotMenu_->position().y - s.height - (pad ? 20.f : 10.f)});
    addChild(cameraMenu_, kButtonsZ);
    // The hiding also serves as a record: the end of the demonstration enables this menu if it is
    // visible.
    if (!platform::CameraQuery::cameraAvailable()) {
        cameraMenu_->setEnabled(false);
        cameraMenu_->setVisible(false);
    }
}

// Two nodes are nested on purpose. The outer container is what slides on a first visit and also
// carries the mat; the inner box is what squashes when pressed. Its anchor is at the bottom, so
// the squash keeps it standing on its base while the mat stays still.
void DressingRoomLayer::setupWorkBenchBox() {
    const bool pad = engine::isTablet();
    // The same picture serves both states: the answer to a press is the squash in
    // leaveForWorkBench().
    detailViewMenu_ = menuWithFrames("detail_box_front.png", "detail_box_front.png",
                                     &DressingRoomLayer::goToWorkBench);
    const engine::Size s = itemSize(*detailViewMenu_);
    detailViewMenu_->setPosition({s.width / 2, s.height / 2});
    detailBack_ = frameSpriteOrBlank("detail_box_back.png");
    detailBack_->setPosition(detailViewMenu_->position());
    detailViewBox_ = engine::Node::create();
    detailViewBox_->setContentSize(s);
    detailViewBox_->setAnchorPoint({0.5f, 0});
    detailViewBox_->setPosition({s.width / 2, 0});
    detailViewBox_->addChild(detailBack_, 13);
    detailViewBox_->addChild(detailViewMenu_, 13);
    detailViewBoxContainer_ = engine::Node::create();
    detailViewBoxContainer_->setAnchorPoint({0.5f, 0});
    detailViewBoxContainer_->setContentSize(s);
    detailViewBoxContainer_->setPosition({s.width / 2 - boxesOverhang(), boxesLift()});
    detailObjects_ = frameSpriteOrBlank("detail_box_mat.png");
    const engine::Size mat = detailObjects_->contentSize();
    // The offset comes to -22 points on phones and -44 on tablets, so the mat's left edge reaches
    // that far out of the container.
    detailObjects_->setPosition(
        {mat.width / 2 + (pad ? -64.f + 20.f : -32.f + 10.f), mat.height / 2});
    detailViewBoxContainer_->addChild(detailObjects_, 1);
    detailViewBoxContainer_->addChild(detailViewBox_, 2);
    backgroundFront_->addChild(detailViewBoxContainer_, kWorkBenchBoxZ);
}

// The box is split between the two holders: its back goes beside the shelf in accessoriesBoxBack_,
// its front, lid and menus into accessoriesBoxFront_. Both holders use screen positions, so the
// back can be placed from the front's container.
void DressingRoomLayer::setupAccessoryBox() {
    const float W = engine::screenSize().width;
    showAccMenu_ = menuWithFrames("accesories_box_front.png", "accesories_box_front.png",
                                  &DressingRoomLayer::showAccessories);
    const engine::Size s = itemSize(*showAccMenu_);
    showAccMenu_->setPosition({s.width / 2, s.height / 2});
    showAccContainer_ = engine::Node::create();
    showAccContainer_->setAnchorPoint({0.5f, 0});
    showAccContainer_->setPosition({W - s.width / 2 + boxesOverhang(), boxesLift()});
    showAccContainer_->setContentSize(s);
    showAccContainer_->addChild(showAccMenu_, 0);

    boxBack_ = frameSpriteOrBlank("accesories_box_back.png");
    // The container is anchored at its bottom and the back sprite is placed by its centre, hence
    // half the height more.
    boxBack_->setPosition(
        {showAccContainer_->position().x, showAccContainer_->position().y + s.height / 2});
    accessoriesBoxBack_->addChild(boxBack_, kBoxBackZ);

    accessoriesLid_ = frameSpriteOrBlank("accesories_box_lid.png");
    accessoriesLid_->setPosition(showAccMenu_->position());
    accessoriesBoxFront_->addChild(showAccContainer_, kBoxPartsZ);

    // The closing button takes the opening one's exact place and starts hidden and disabled.
    // Whether it is enabled also tells goToWorkBench() that the box is open, so the two must
    // change together.
    hideAccMenu_ =
        menuWithFrames("accesories_box_front_close.png", "accesories_box_front_close.png",
                       &DressingRoomLayer::hideAccessories);
    hideAccMenu_->setPosition(showAccMenu_->position());
    showAccContainer_->addChild(hideAccMenu_, kBoxPartsZ);
    showAccContainer_->addChild(accessoriesLid_, kBoxPartsZ);
    hideAccMenu_->setVisible(false);
    hideAccMenu_->setEnabled(false);
}

void DressingRoomLayer::onEnterTransitionDidFinish() {
    GameLayer::onEnterTransitionDidFinish();
    if (GameManager::sharedManager().selectedFirstCharacter) {
        // The early return leaves the figure neither reacting nor idling. The demonstration grants
        // the first at its last tap and starts the second at its end.
        callAfter(0.6, [this] { showFirstTimeHints(); });
        return;
    }
    if (character_) {
        character_->setIsAllowedToReact(true);
        character_->soonStartIdleCycle();
    }
}

void DressingRoomLayer::onExit() {
    GameLayer::onExit();
    // Leaving halfway stops the demonstration's remaining steps; after a finished one this does
    // nothing.
    if (hints_) hints_->cancel();
    GameManager::sharedManager().didAlterGarment = false;
    tapGrCharacter_.reset();
    dragGrCharacter_.reset();
}

void DressingRoomLayer::showFirstTimeHints() {
    auto& state = GameManager::sharedManager();
    // The demonstration runs once per room, and not at all if the flag was cleared between
    // entering and this delayed call.
    if (hints_ || !state.selectedFirstCharacter) {
        platform::logDebug("Game", "Dressing room: the demonstration already ran in this run");
        return;
    }
    // Cleared before the start rather than at the end, so a demonstration cut short by leaving is
    // not repeated in the next room.
    state.selectedFirstCharacter = false;
    hints_ = std::make_unique<DressingRoomHints>(*this);
    hints_->start();
}

void DressingRoomLayer::pressedScreenshotButton(engine::MenuItem* /*item*/) {
    framedPicture().pressedScreenshotButton();
}

// Filled by position, so this list must follow the order of the fields in Parts. It shows the room
// as it is at the call: the recognisers are null once gestures are disabled, and blackLayer_ is
// set on a first visit.
DressingRoomLayer::Parts DressingRoomLayer::parts() const {
    return {backgroundBack_,
            backgroundMiddle_,
            backgroundFront_,
            curtain_,
            accessoriesBoxFront_,
            accessoriesBoxBack_,
            showAccContainer_,
            showAccMenu_,
            hideAccMenu_,
            accessoriesLid_,
            boxBack_,
            detailViewBoxContainer_,
            detailViewBox_,
            detailViewMenu_,
            detailBack_,
            detailObjects_,
            backMenu_,
            screenShotMenu_,
            cameraMenu_,
            blackLayer_,
            tapGrCharacter_,
            dragGrCharacter_,
            backdrop_};
}

// Made on first use, so a visit without a picture does not build it.
FramedPicture& DressingRoomLayer::framedPicture() {
    if (!framedPicture_) framedPicture_ = std::make_unique<FramedPicture>(*this);
    return *framedPicture_;
}

// ---- Touches on the figure

void DressingRoomLayer::setupGestures() {
    setUserInteraction(UserInteraction::create(shelf()));
    GameLayer::setupGestures();
    // The recognisers' callbacks hold the room weakly: a strong pointer would make the room and
    // its recognisers keep each other alive. It also means this cannot run in the constructor,
    // before a shared pointer owns the room.
    std::weak_ptr<DressingRoomLayer> weak =
        std::static_pointer_cast<DressingRoomLayer>(shared_from_this());
    auto tap = engine::TapGestureRecognizer::create();
    tap->addTarget([weak](engine::GestureRecognizer& r) {
        if (auto layer = weak.lock()) layer->singleTap(r);
    });
    tap->setDelegate(this);
    auto pan = engine::PanGestureRecognizer::create();
    pan->setMaximumNumberOfTouches(1);
    pan->addTarget([weak](engine::GestureRecognizer& r) {
        if (auto layer = weak.lock()) layer->drag(r);
    });
    pan->setDelegate(this);
    tapGrCharacter_ = tap;
    dragGrCharacter_ = pan;
    addGestureRecognizer(tapGrCharacter_);
    addGestureRecognizer(dragGrCharacter_);
    // The figure's recognisers wait for the layer's own to fail, so one touch is not taken as
    // both. The base setup must therefore have run first.
    if (tapGr()) tapGrCharacter_->requireToFail(tapGr());
    if (dragGr()) dragGrCharacter_->requireToFail(dragGr());
}

// The boxes stand in the two bottom corners, in squares of 90 points (180 on tablets). On a phone
// 320 points wide (300, 50) is inside the right one, since 300 > 230 and 50 < 90, and is refused.
bool DressingRoomLayer::pointIsOutsideBoxCorners(engine::Vec2 world) const {
    const engine::Size win = engine::screenSize();
    const float k = engine::isTablet() ? 180.f : 90.f;
    if (world.x < k && world.y < k) return false;
    if (world.x > win.width - k && world.y < k) return false;
    return true;
}

bool DressingRoomLayer::shouldBegin(engine::GestureRecognizer& recognizer) {
    const engine::Vec2 p = recognizer.location();
    // Recogniser positions count down from the top and the scene counts up from the bottom. On a
    // 568-point screen a touch at y 500 becomes 68; unflipped, the corner test would guard the top
    // corners.
    const engine::Vec2 world{p.x, engine::screenSize().height - p.y};
    if (!pointIsOutsideBoxCorners(world)) return false;
    return character_ && character_->touchShouldBeginAtPoint(world);
}

void DressingRoomLayer::singleTap(engine::GestureRecognizer& /*recognizer*/) {
    if (character_) character_->tap();
}

void DressingRoomLayer::drag(engine::GestureRecognizer& recognizer) {
    auto* pan = dynamic_cast<engine::PanGestureRecognizer*>(&recognizer);
    // A recogniser that is not a pan gives no movement, but its state is still passed on.
    dragWithTranslation(pan ? pan->translation() : engine::Vec2{}, recognizer.state());
}

void DressingRoomLayer::dragWithTranslation(engine::Vec2 translation, engine::GestureState state) {
    if (!character_) return;
    // The draw is made once, as the drag begins, so the figure does not change its mind midway.
    // Busy eyes are left alone.
    if (state == engine::GestureState::Began && character_->head() &&
        !character_->head()->eyesAreBusy()) {
        // Dividing a 31-bit number by 2 to the 31st gives a value from 0 up to about 1.
        const float chance = float(engine::Random::next31()) / 2147483648.0f;
        if (chance > kLookChance) character_->setLookingAtGarments(true);
    }
    character_->dragWithTranslation(translation, int(state));
    // A cancelled or failed pan ends the look as an ended one does.
    if (state == engine::GestureState::Ended || state == engine::GestureState::Cancelled ||
        state == engine::GestureState::Failed) {
        character_->setLookingAtGarments(false);
        if (character_->head()) character_->head()->stopFollowObject();
    }
}

// Compares what should be with what is and acts on a difference alone: newly covered legs shrink,
// newly uncovered ones are restored. Repeated calls change nothing, so the demonstration can call
// it after each stretch and cut.
void DressingRoomLayer::checkIfPantsShouldShrink() {
    if (!character_ || !character_->pants()) return;
    auto& pants = *character_->pants();
    const bool covered = character_->shirtCoversPants();
    const bool under = pants.legs()->isUnderShirt();
    if (covered && !under) {
        pants.shrinkLegsToFit();
    } else if (!covered && under) {
        pants.restoreLegs();
    }
}

// A single way out can call this more than once, as goToWorkBench() and then prepareToLeaveScene()
// do, so it has to stay harmless when repeated.
void DressingRoomLayer::disableGestures() {
    // The figure's recognisers are the layer's too: they go with the others.
    removeGestureRecognizers();
    tapGrCharacter_.reset();
    dragGrCharacter_.reset();
}

// ---- Boxes and ways out

void DressingRoomLayer::showAccessories(engine::MenuItem* /*item*/) {
    AccessoryBox::open(*this);
}

void DressingRoomLayer::hideAccessories(engine::MenuItem* /*item*/) {
    AccessoryBox::close(*this);
}

void DressingRoomLayer::loadAccessories() {
    accessoriesData_ = AccessoryCatalogue::load();
}

std::shared_ptr<ShelfItemAccessory> DressingRoomLayer::createAccessoryWithName(
    const std::string& key) {
    // The recipe is looked up by the figure's name as well as the key, so without a figure there
    // is nothing to make.
    if (!character_) return nullptr;
    auto recipe = accessoriesData_.recipe(key, character_->name(), engine::isTablet(),
                                          QKGeometryUtils::centerOfScreen());
    if (!recipe) {
        platform::logWarning("Game", "Dressing room: no accessory \"%s\" in the catalogue",
                             key.c_str());
        return nullptr;
    }
    return ShelfItemAccessory::create(recipe->fullName, recipe->thumbName, recipe->position,
                                      recipe->rotation, recipe->thumbScale, recipe->type,
                                      std::static_pointer_cast<GameLayer>(shared_from_this()),
                                      recipe->sound, recipe->shelfOffset);
}

void DressingRoomLayer::returnAccessoryToShelf(ShelfItemAccessory& item) {
    AccessoryBox::returnToShelf(*this, item);
}

void DressingRoomLayer::shelfItemReturning(ShelfItem& item) {
    if (!character_ || !character_->head()) return;
    auto& head = *character_->head();
    // At even odds the eyes see it off, or stop following; the face comes back to rest.
    if (engine::Random::uniform() > kSeeOffChance) {
        head.startFollowObjectForDuration(item.shared_from_this(), kSeeOffTime, false);
    } else {
        head.stopFollowObject();
    }
    head.resetFollowFace();
}

void DressingRoomLayer::restoreSavedAccessories() {
    AccessoryBox::restoreSaved(*this);
}

// Every way out of the room first checks the press guard (a button pressed while another way
// out runs does nothing, not even open the accessory box), then that the next scene can be
// reached (nothing is saved for one that cannot), and only then starts leaving.
void DressingRoomLayer::goToCharacterMenu(engine::MenuItem* /*item*/) {
    if (pressedMenuButton()) return;
    if (!LoadingLayer::canReach(LoadingLayer::kCharacterMenu)) {
        platform::logInfo("Game", "Dressing room: the character menu is not built yet; staying");
        return;
    }
    // Past this point the room is on its way out, so the checks that may still keep the player
    // here have to stand above it.
    if (!beginLeaving(backMenu_.get())) return;
    disableGestures();
    playSound("button_press.caf");
    // Named now but unloaded when the room is freed, because the room goes on drawing with these
    // atlases while it leaves.
    unloadWhenFreed(figureAtlases(characterName_));
    // The leaving waits inside this callback until held accessories have settled. The inner
    // function that makes the next scene captures nothing, so it does not depend on the room.
    letGoOfLiftedItems([this] {
        leaveTo(
            [] {
                platform::SoundEngine::shared().pauseBackgroundMusic();
                FrameCounter::emptyCache();
                return LoadingLayer::sceneNamed(LoadingLayer::kCharacterMenu);
            },
            kMenuHandOver);
    });
}

void DressingRoomLayer::goToWorkBench(engine::MenuItem* /*item*/) {
    if (pressedMenuButton()) return;
    // With the accessory box open a press here closes the box and goes no further; a second press
    // leaves.
    if (hideAccMenu_->isEnabled()) {
        hideAccessories();
        return;
    }
    if (!LoadingLayer::canReach(LoadingLayer::kWorkBench)) {
        platform::logInfo("Game", "Dressing room: the workbench is not built yet; staying");
        return;
    }
    if (!beginLeaving(detailViewMenu_.get())) return;
    // The workbench does not show the figure: the figure's and the room's atlases go with the
    // room and come back through the loading screen on the way back, all but the lessons' art,
    // which the workbench draws with too.
    std::vector<std::string> unloaded = figureAtlases(characterName_);
    for (const auto& atlas : roomManifest().atlasesExcept({kTutorialAtlas})) {
        unloaded.push_back(atlas);
    }
    unloadWhenFreed(std::move(unloaded));
    disableGestures();
    // An accessory another finger still holds is let go first: worn or home, it is saved as
    // it settles.
    letGoOfLiftedItems([this] { leaveForWorkBench(); });
}

void DressingRoomLayer::leaveForWorkBench() {
    // Squashes the box to nine tenths of its height and back, 0.3 s in all.
    detailViewBox_->runAction(engine::Sequence::create(engine::ScaleTo::create(0.15f, 1, 0.9f),
                                                       engine::ScaleTo::create(0.15f, 1, 1)));
    // Comes before leaveTo() so that the outlines and saved settings are in the game state by the
    // time the workbench is made.
    prepareToLeaveScene();
    leaveTo(
        [] {
            GameManager::sharedManager().numberOfVisitsToWorkbench += 1;
            platform::SoundEngine::shared().setBackgroundMusicVolume(0.75f);
            return LoadingLayer::transitionToWorkBenchWithColor({255, 255, 255, 255}, true);
        },
        kBenchHandOver, {255, 255, 255});
    platform::SoundEngine::shared().playEffect("detail_open.caf", 1.0f, 0.0f, 1.0f);
    if (character_ && character_->head()) {
        character_->head()->faceAndEyesToPoint(detailViewBox_->position(), 1.0f);
    }
}

void DressingRoomLayer::prepareToLeaveScene() {
    disableGestures();
    auto& state = GameManager::sharedManager();
    if (character_) {
        // Draws a garment into a new texture of its own size. If no texture can be made the result
        // is null, and that null replaces the earlier outline.
        auto render = [](Garment& garment) {
            auto texture = QKRenderUtils::createEmptyTextureWithSize(garment.garmentSize());
            if (texture) garment.renderToTexture(*texture);
            return texture;
        };
        state.shirtBodyOutline = render(*character_->shirt());
        state.pantsOutline = render(*character_->pants());
        // Hidden arms store null on purpose, so an outline from an earlier visit does not linger.
        // Without a figure the three outlines stay as they were.
        state.shirtArmsOutline =
            character_->arms()->armsAreVisible() ? render(*character_->arms()) : nullptr;
    }
    saveCharacterSettings();
    // The next room made by layerWithCharacter() gets whatever patterns are set after this point.
    state.shirtBodyPattern.reset();
    state.shirtArmsPattern.reset();
    state.pantsPattern.reset();
}

void DressingRoomLayer::pressedCameraButton(engine::MenuItem* /*item*/) {
    if (pressedMenuButton()) return;
    // The scene opens once the camera may be used; a refusal shows its alert and the room stays.
    std::weak_ptr<engine::Node> weak = weak_from_this();
    CameraSettings::create()->canAccessCameraExecute([weak] {
        if (auto room = std::static_pointer_cast<DressingRoomLayer>(weak.lock())) {
            room->cameraAccessGranted();
        }
    });
}

void DressingRoomLayer::cameraAccessGranted() {
    // Checked a second time because another way out may have started while the permission was
    // being asked for. The exit is claimed here and not at the press, so a refusal leaves the room
    // usable.
    if (pressedMenuButton()) return;
    if (!LoadingLayer::canReach(LoadingLayer::kCharacterPhoto)) {
        platform::logInfo("Game", "Dressing room: the photo scene is not built yet; staying");
        return;
    }
    if (!beginLeaving(cameraMenu_.get())) return;
    disableGestures();
    letGoOfLiftedItems([this] { goToCameraView(); });
}

void DressingRoomLayer::goToCameraView() {
    disableGestures();
    // The figure is saved while it is still in the room's own mode, before it switches to photo
    // mode.
    saveCharacterSettings();
    if (character_) character_->setIsInPhotoMode(true);
    playSound("button_press.caf");
    // The figure goes on to the photo scene with its art; the room's own goes.
    unloadWhenFreed(roomManifest().atlases);
    leaveTo(
        [character = character_] {
            return LoadingLayer::transitionToCharacterPhotoLayerWithColor({255, 255, 255, 255},
                                                                          true, character);
        },
        0, {255, 255, 255});
}

void DressingRoomLayer::saveCharacterSettings() {
    // Without a figure nothing is written, and the designs kept earlier stay.
    if (character_) DesignKeeper().keepFigure(*character_);
}

}  // namespace game
