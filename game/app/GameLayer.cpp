/*
 * Runs a scene layer from set-up to teardown. Touches go from the recognisers made in
 * setupGestures through routeTo to the router, which also keeps the loose shelf items. Sheets are
 * loaded at once by useManifest or listed by useLoadedManifest for preloadManifest, and the lists
 * kept on the way tell the destructor what to unload. A way out starts at beginLeaving, can wait
 * in letGoOfLiftedItems for drops to settle, and ends in fadeTo, directly or through leaveTo. Both
 * waits are delayed calls of the layer's registrations, so they end if it leaves the stage first.
 */
#include "game/app/GameLayer.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/input/LongPressGestureRecognizer.h"
#include "engine/input/PanGestureRecognizer.h"
#include "engine/input/TapGestureRecognizer.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/Transition.h"
#include "game/app/SceneManifest.h"
#include "game/interaction/UserInteraction.h"
#include "game/render/QKAsyncTextureLoader.h"
#include "game/render/QKFileUtils.h"
#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfItem.h"
#include "game/shelves/ShelfPage.h"
#include "platform/log/Log.h"

namespace game {

namespace {

// Routes a recogniser's reports to the router while the router lives.
engine::GestureRecognizer::Action routeTo(
    const std::shared_ptr<UserInteraction>& router,
    void (UserInteraction::*action)(engine::GestureRecognizer&)) {
    // The recogniser holds the router weakly and so does not keep it alive; lock() then keeps it
    // for the length of one report, even if the handler drops the last other reference.
    std::weak_ptr<UserInteraction> weak = router;
    return [weak, action](engine::GestureRecognizer& recognizer) {
        if (auto live = weak.lock()) ((*live).*action)(recognizer);
    };
}

}  // namespace

GameLayer::GameLayer() = default;

std::shared_ptr<GameLayer> GameLayer::create() {
    return create({0, 0, 0, 0});
}

std::shared_ptr<GameLayer> GameLayer::create(engine::Color4B color) {
    auto layer = std::make_shared<GameLayer>();
    layer->initWithColor(color);
    return layer;
}

void GameLayer::initWithColor(engine::Color4B color) {
    if (auto* director = engine::Director::current()) setContentSize(director->winSize());
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    // Forgets the sheets without taking their frames out of the cache, so this belongs before the
    // first loadSpriteFrames.
    loadedSpriteFrames_.clear();
    pressedMenuButton_ = false;
}

// Teardown goes from users to resources: recognisers and delayed calls first, then the nodes that
// draw, then the frames and textures, and the sounds last. The manifest is reached through a plain
// pointer, so it must outlive the layer.
GameLayer::~GameLayer() {
    endRegistrations();
    if (shelf_) {
        shelf_->removeAllChildren(true);
        shelf_->removeFromParent(true);
    }
    removeAllChildren(true);
    unloadAllSpriteFrames();
    QKAsyncTextureLoader::unloadTextures(texturesToUnload_);
    if (manifest_) manifest_->unloadSounds();
}

// The router keeps the loose items, not the layer. Without one the item is not taken, and the
// three calls below do nothing or answer false.
bool GameLayer::addLooseItem(const std::shared_ptr<ShelfItem>& item, bool atBottom) {
    if (!userInteraction_) return false;
    userInteraction_->addLooseItem(item, atBottom);
    return true;
}

void GameLayer::removeLooseItem(const ShelfItem* item) {
    if (userInteraction_) userInteraction_->removeLooseItem(item);
}

bool GameLayer::hasLooseItem(const ShelfItem* item) const {
    return userInteraction_ && userInteraction_->hasLooseItem(item);
}

void GameLayer::sortLooseItems() {
    if (userInteraction_) userInteraction_->sortLooseItems();
}

// Recognisers already made stay bound to the router they were made with, so the router belongs
// here before setupGestures runs.
void GameLayer::setUserInteraction(std::shared_ptr<UserInteraction> router) {
    userInteraction_ = std::move(router);
}

void GameLayer::setupGestures() {
    if (!userInteraction_) {
        platform::logWarning("Game", "Scene layer: no gesture router, no recognisers");
        return;
    }
    tapGr_ = engine::TapGestureRecognizer::create();
    tapGr_->addTarget(routeTo(userInteraction_, &UserInteraction::singleTap));
    // The delegate is a plain pointer, unlike the target's weak one, which is why
    // removeGestureRecognizers clears it on each recogniser.
    tapGr_->setDelegate(userInteraction_.get());
    dragGr_ = engine::PanGestureRecognizer::create();
    dragGr_->addTarget(routeTo(userInteraction_, &UserInteraction::drag));
    dragGr_->setDelegate(userInteraction_.get());
    longPressGr_ = engine::LongPressGestureRecognizer::create();
    longPressGr_->addTarget(routeTo(userInteraction_, &UserInteraction::longPress));
    longPressGr_->setMinimumPressDuration(kLongPressDuration);
    longPressGr_->setDelegate(userInteraction_.get());
    addGestureRecognizer(tapGr_);
    addGestureRecognizer(dragGr_);
    addGestureRecognizer(longPressGr_);
}

void GameLayer::addGestureRecognizer(const std::shared_ptr<engine::GestureRecognizer>& recognizer) {
    if (!engine::Director::current() || !recognizer) return;
    // A scene layer's recognisers go on the view as soon as they are added, as they always
    // have, whether or not the layer is on the stage yet; they leave it for good with the layer.
    registrations().setAttached(true);
    registrations().addGestureRecognizer(recognizer);
}

void GameLayer::removeGestureRecognizers() {
    // Walks a copy, since each removal changes the list being walked. Recognisers a scene added
    // itself go too, not just the three made in setupGestures.
    for (const auto& recognizer : std::vector(registrations().gestureRecognizers())) {
        // The router may go before the recogniser does.
        recognizer->setDelegate(nullptr);
        registrations().removeGestureRecognizer(recognizer);
    }
    tapGr_.reset();
    dragGr_.reset();
    longPressGr_.reset();
}

void GameLayer::addObserver(const std::string& name,
                            platform::NotificationCenter::Handler handler) {
    registrations().addObserver(name, nullptr, std::move(handler));
}

platform::RunLoop::CallId GameLayer::callAfter(double seconds, std::function<void()> fn) {
    return registrations().callAfter(seconds, std::move(fn));
}

void GameLayer::cancelCall(platform::RunLoop::CallId id) {
    registrations().cancel(id);
}

// Looks at direct children only, as an item being dragged is lifted into the layer itself.
bool GameLayer::hasLiftedItem() const {
    return std::any_of(children().begin(), children().end(), [](const auto& child) {
        auto* item = dynamic_cast<ShelfItem*>(child.get());
        return item && item->isDragging();
    });
}

void GameLayer::letGoOfLiftedItems(std::function<void()> then, int attemptsLeft) {
    // Each is let go once: one already on its way home would start its flight again.
    std::vector<std::shared_ptr<ShelfItem>> lifted;
    // Gathered before the first is let go: dragEnded() could change the children and upset a walk
    // over them, and the shared pointers keep each item alive through its call.
    for (const auto& child : children()) {
        auto item = std::dynamic_pointer_cast<ShelfItem>(child);
        if (item && item->isDragging()) lifted.push_back(std::move(item));
    }
    for (const auto& item : lifted) item->dragEnded();
    waitForLiftedItems(std::move(then), attemptsLeft);
}

// Looks once straight away, then every 0.05 s. Starting from 40 it counts down to 0, so the last
// look comes about 2 s after the first, and `then` runs whether or not the items settled. It is
// called unchecked, so it must not be empty.
void GameLayer::waitForLiftedItems(std::function<void()> then, int attemptsLeft) {
    if (!hasLiftedItem() && !dropStillLanding()) {
        then();
        return;
    }
    if (attemptsLeft <= 0) {
        platform::logWarning("Game",
                             "Scene layer: a lifted item did not settle; leaving without it");
        then();
        return;
    }
    // Capturing `this` relies on the call ending with the layer's registrations. If the layer
    // leaves the stage during the wait, `then` is dropped with the call and does not run.
    callAfter(0.05, [this, then = std::move(then), attemptsLeft]() mutable {
        waitForLiftedItems(std::move(then), attemptsLeft - 1);
    });
}

void GameLayer::endRegistrations() {
    // The recognisers go while the registrations still list them, so that each loses its delegate;
    // clear() then ends the observers and delayed calls.
    removeGestureRecognizers();
    registrations().clear();
}

void GameLayer::onExit() {
    engine::LayerColor::onExit();
    // The destructor does this again, for a layer that never reached the stage or has registered
    // something since.
    endRegistrations();
    if (!shelf_) return;
    for (const auto& page : shelf_->shelfPages()) {
        for (const auto& item : page->shelfItems()) item->removeDelegate();
    }
}

void GameLayer::loadSpriteFrames(const std::string& sheetName) {
    auto* director = engine::Director::current();
    if (!director) return;
    const std::string resolved = QKFileUtils::fullName(sheetName);
    if (resolved.empty() || !director->spriteFrameCache().addSpriteFramesWithFile(resolved)) {
        platform::logWarning("Game", "Scene layer: sprite sheet %s not loaded", sheetName.c_str());
        return;
    }
    // The resolved name is remembered, not the one passed in, because the frames are removed from
    // the cache by the name they were added under.
    loadedSpriteFrames_.push_back(resolved);
}

std::shared_ptr<engine::Sprite> GameLayer::frameSprite(const std::string& frameName) {
    auto* director = engine::Director::current();
    // Without a director there is no cache to ask, which counts as a missing frame.
    auto frame = director ? director->spriteFrameCache().spriteFrameByName(frameName) : nullptr;
    if (!frame) {
        platform::logWarning("Game", "Scene layer: no sprite frame %s", frameName.c_str());
        return nullptr;
    }
    return engine::Sprite::createWithSpriteFrame(std::move(frame));
}

std::shared_ptr<engine::Sprite> GameLayer::frameSpriteOrBlank(const std::string& frameName) {
    auto sprite = frameSprite(frameName);
    return sprite ? sprite : engine::Sprite::create();
}

std::shared_ptr<engine::MenuItemSprite> GameLayer::imageButton(const std::string& normal,
                                                               const std::string& pressed,
                                                               ButtonAction action) {
    auto normalImage = frameSprite(normal);
    if (!normalImage) return nullptr;
    // Not null here: frameSprite has just found the normal frame through the same director.
    auto* director = engine::Director::current();
    auto pressedFrame = director->spriteFrameCache().spriteFrameByName(pressed);
    // Without a pressed frame a second sprite of the normal one is made, so that the button still
    // has two separate nodes for its states.
    auto pressedImage =
        pressedFrame ? engine::Sprite::createWithSpriteFrame(pressedFrame) : frameSprite(normal);
    // Weak, because a layer that holds the button would otherwise be held by it in turn, and
    // neither would be freed. shared_from_this() needs a layer already owned by a shared pointer,
    // so this cannot be called from a constructor.
    std::weak_ptr<engine::Node> weak = shared_from_this();
    return engine::MenuItemSprite::create(
        std::move(normalImage), std::move(pressedImage),
        [weak, action = std::move(action)](engine::MenuItem* item) {
            if (weak.lock() && action) action(item);
        });
}

std::shared_ptr<engine::MenuItemSprite> GameLayer::imageButton(const ImageFile& normal,
                                                               const ImageFile& pressed,
                                                               ButtonAction action) {
    const std::string normalFile = QKFileUtils::fullName(normal.name);
    if (normalFile.empty()) {
        platform::logWarning("Game", "Scene layer: no image file %s", normal.name.c_str());
        return nullptr;
    }
    // An empty name means that no pressed image was asked for, so it is passed on without a
    // lookup.
    const std::string pressedFile = pressed.name.empty() ? "" : QKFileUtils::fullName(pressed.name);
    return engine::MenuItemImage::create(normalFile, pressedFile, std::move(action));
}

std::shared_ptr<engine::Menu> GameLayer::menuWith(
    const std::shared_ptr<engine::MenuItemSprite>& button, engine::Vec2 position) {
    if (!button) return engine::Menu::create();
    auto menu = engine::Menu::createWithItem(button);
    menu->setPosition({0, 0});
    button->setPosition(position);
    return menu;
}

bool GameLayer::beginLeaving(engine::Menu* pressedMenu) {
    if (pressedMenuButton_) return false;
    // Stays set from here on: a scene that does not leave after all clears it through
    // setPressedMenuButton and enables the menu again itself.
    pressedMenuButton_ = true;
    if (pressedMenu) pressedMenu->setEnabled(false);
    return true;
}

bool GameLayer::fadeTo(std::shared_ptr<engine::Scene> scene, engine::Color3B colour) {
    auto* director = engine::Director::current();
    if (!director || !scene) return false;
    director->replaceScene(engine::TransitionFade::create(kFadeTime, std::move(scene), colour));
    return true;
}

void GameLayer::leaveTo(SceneMaker next, double delay, engine::Color3B colour) {
    // Needs no `this`, as fadeTo is static. An empty `next`, or one that makes no scene, ends in
    // fadeTo returning false, and the present scene stays.
    auto fade = [next = std::move(next), colour] { fadeTo(next ? next() : nullptr, colour); };
    if (delay <= 0) {
        fade();
        return;
    }
    callAfter(delay, std::move(fade));
}

void GameLayer::useManifest(const SceneManifest& manifest) {
    holdSounds(manifest);
    for (const auto& sheet : manifest.atlases) loadSpriteFrames(sheet);
}

void GameLayer::useLoadedManifest(const SceneManifest& manifest,
                                  std::vector<std::string> alsoLoad) {
    holdSounds(manifest);
    texturesToLoad_ = std::move(alsoLoad);
    // The assignment above replaces any earlier list. With `alsoLoad` {F} and atlases {A, B} the
    // order is F, A, B; a name in both is listed twice.
    texturesToLoad_.insert(texturesToLoad_.end(), manifest.atlases.begin(), manifest.atlases.end());
}

void GameLayer::holdSounds(const SceneManifest& manifest) {
    // A layer holds one manifest's sounds: a second would leave the first's held for good.
    if (manifest_) manifest_->unloadSounds();
    manifest_ = &manifest;
    manifest.preloadSounds();
}

void GameLayer::preloadManifest(const std::shared_ptr<PreloadTarget>& target) {
    // Made on first use and kept as a member, so that the loader outlives this call and serves
    // later ones.
    if (!textureLoader_) textureLoader_ = std::make_unique<QKAsyncTextureLoader>();
    textureLoader_->preloadTextures(texturesToLoad_, target);
}

void GameLayer::unloadWhenFreed(std::vector<std::string> atlases) {
    texturesToUnload_ = std::move(atlases);
}

void GameLayer::unloadAllSpriteFrames() {
    auto* director = engine::Director::current();
    if (!director) return;
    for (const auto& sheet : loadedSpriteFrames_) {
        director->spriteFrameCache().removeSpriteFramesFromFile(sheet);
    }
}

}  // namespace game
