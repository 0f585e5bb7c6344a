/*
 * Covers the time a heavy scene needs to load, and keeps the registry of scenes that can be
 * reached by name. A transitionTo... call wraps a loading layer in a scene; once that scene is
 * fully on stage, the layer makes the next one, has it preload its textures, lets it finish
 * building and cross-fades to it. Each of these steps is a separate delayed call made through
 * after(), so the run loop turns in between. Light scenes skip all this: sceneNamed makes them
 * directly.
 */
#include "game/app/LoadingLayer.h"

#include <map>

#include "engine/Director.h"
#include "engine/actions/Animate.h"
#include "engine/actions/RepeatForever.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/Transition.h"
#include "game/app/LoadTexturesDelegate.h"
#include "game/render/AnimationHelper.h"
#include "game/render/PatternTextures.h"
#include "game/render/QKAsyncTextureLoader.h"
#include "game/render/QKFileUtils.h"
#include "game/state/GameManager.h"
#include "platform/app/Services.h"
#include "platform/log/Log.h"
#include "platform/runloop/RunLoop.h"

namespace game {

namespace {

constexpr double kStepDelay = 0.01;
constexpr float kCrossFadeSeconds = 0.3f;
constexpr int kLoaderFrames = 10;
constexpr double kLoaderFrameSeconds = 0.05;

// A static inside a function is built on first use, so scenes can be registered even while other
// globals are still being set up.
std::map<std::string, LoadingLayer::LayerFactory>& registry() {
    static std::map<std::string, LoadingLayer::LayerFactory> factories;
    return factories;
}

std::map<std::string, LoadingLayer::SceneMaker>& lightScenes() {
    static std::map<std::string, LoadingLayer::SceneMaker> makers;
    return makers;
}

// A name registered with an empty function counts as not registered, which spares callers from
// invoking one.
template <class Map>
bool registered(const Map& map, const std::string& name) {
    const auto it = map.find(name);
    return it != map.end() && it->second;
}

void cannotReach(const std::string& name) {
    platform::logInfo("Game", "The %s scene cannot be reached yet: staying on this scene",
                      name.c_str());
}

constexpr const char* kLoaderAtlas = "loading.png";

std::string loaderSheet() {
    std::string sheet =
        QKFileUtils::fullName(QKAsyncTextureLoader::sheetNameForTexture(kLoaderAtlas));
    // When the sheet's name does not resolve, the plain name is tried as it stands.
    return sheet.empty() ? "loading.plist" : sheet;
}

// The loading scene for `name`, or null when nobody has registered that scene yet.
std::shared_ptr<LoadingLayer> loadingLayerFor(const std::string& name, engine::Color4B color,
                                              bool showLoader) {
    if (!registered(registry(), name)) {
        cannotReach(name);
        return nullptr;
    }
    return LoadingLayer::initWithNextSceneName(name, color, showLoader);
}

std::shared_ptr<engine::Scene> sceneWith(const std::shared_ptr<LoadingLayer>& layer) {
    // Passes on the null of an unregistered scene, so the transitionTo... calls return null and
    // the caller can stay where it is.
    if (!layer) return nullptr;
    auto scene = engine::Scene::create("Loading");
    scene->addChild(layer);
    return scene;
}

}  // namespace

void LoadingLayer::registerScene(const std::string& name, LayerFactory factory) {
    // A name is in one registry at a time: the latest registration wins, whichever kind it is.
    lightScenes().erase(name);
    registry()[name] = std::move(factory);
}

void LoadingLayer::registerScene(const std::string& name, SceneMaker maker) {
    registry().erase(name);
    lightScenes()[name] = std::move(maker);
}

void LoadingLayer::unregisterScene(const std::string& name) {
    registry().erase(name);
    lightScenes().erase(name);
}

bool LoadingLayer::canReach(const std::string& name) {
    return registered(registry(), name) || registered(lightScenes(), name);
}

std::shared_ptr<engine::Scene> LoadingLayer::sceneNamed(const std::string& name) {
    if (!registered(lightScenes(), name)) {
        cannotReach(name);
        return nullptr;
    }
    // The check above makes sure of an entry, so operator[] does not add an empty one here.
    return lightScenes()[name]();
}

std::shared_ptr<engine::Scene> LoadingLayer::transitionToDressingRoomWithColor(
    engine::Color4B color, bool showLoader, bool shouldReset) {
    auto layer = loadingLayerFor(kDressingRoom, color, showLoader);
    // The reset is only noted here. It happens in loadNextScene, once the loading screen is up.
    if (layer) layer->setShouldResetGame(shouldReset);
    return sceneWith(layer);
}

std::shared_ptr<engine::Scene> LoadingLayer::transitionToWorkBenchWithColor(engine::Color4B color,
                                                                            bool showLoader) {
    return sceneWith(loadingLayerFor(kWorkBench, color, showLoader));
}

std::shared_ptr<engine::Scene> LoadingLayer::transitionToPhotoPatternWithColor(
    engine::Color4B color, bool showLoader) {
    return sceneWith(loadingLayerFor(kPhotoPattern, color, showLoader));
}

std::shared_ptr<engine::Scene> LoadingLayer::transitionToCharacterPhotoLayerWithColor(
    engine::Color4B color, bool showLoader, std::shared_ptr<Character> character) {
    auto layer = loadingLayerFor(kCharacterPhoto, color, showLoader);
    if (layer) layer->setCharacter(std::move(character));
    return sceneWith(layer);
}

std::shared_ptr<LoadingLayer> LoadingLayer::initWithNextSceneName(const std::string& name,
                                                                  engine::Color4B color,
                                                                  bool showLoader) {
    auto layer = std::make_shared<LoadingLayer>(name, color);
    if (showLoader) layer->buildLoader();
    return layer;
}

LoadingLayer::LoadingLayer(std::string nextSceneName, engine::Color4B color)
    : nextSceneName_(std::move(nextSceneName)), transitionColor_(color) {
    if (auto* director = engine::Director::current()) setContentSize(director->winSize());
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
}

LoadingLayer::~LoadingLayer() {
    // The loader's frames and its atlas: the next loading screen reads them again.
    QKAsyncTextureLoader::unloadTextures({kLoaderAtlas});
}

void LoadingLayer::buildLoader() {
    auto* director = engine::Director::current();
    if (!director) return;
    director->spriteFrameCache().addSpriteFramesWithFile(loaderSheet());
    loader_ = engine::Sprite::createWithSpriteFrameName("loader_1.png");
    // The loading screen works without its loader; onEnterTransitionDidFinish checks for it before
    // animating.
    if (!loader_) return;  // the frame cache named the missing frame
    // On the bottom edge, at the right.
    const engine::Size size = loader_->contentSize();
    const float margin = director->isTablet() ? 40.f : 20.f;
    loader_->setAnchorPoint({0.5f, 0.5f});
    // The anchor is the centre, hence the halves. On a tablet 1024 wide, a loader 100 wide sits at
    // x = 1024 - 50 - 40 = 934, which leaves its right edge 40 from the side.
    loader_->setPosition({director->winSize().width - size.width / 2 - margin, size.height / 2});
    addChild(loader_);
    // Ten frames of 0.05 s make a turn of half a second, repeated once the screen has faded in.
    loadingAnimation_ = engine::Animate::create(
        AnimationHelper::animationWithFrame("loader_", kLoaderFrames, kLoaderFrameSeconds));
}

void LoadingLayer::onEnterTransitionDidFinish() {
    LayerColor::onEnterTransitionDidFinish();
    if (loader_ && loadingAnimation_) {
        loader_->runAction(engine::RepeatForever::create(loadingAnimation_));
    }
    // Loading starts only after the transition in has finished, with or without a loader to
    // animate.
    after(kStepDelay, &LoadingLayer::loadNextScene);
}

void LoadingLayer::loadNextScene() {
    GameManager& state = GameManager::sharedManager();
    // A copy, not a reference: it is written back after the reset, so the chosen character's name
    // comes through whatever resetGame does to it.
    const std::string characterName = state.characterName;
    if (shouldResetGame_) state.resetGame(PatternTextures::plainColour);
    state.characterName = characterName;

    // Looked up again, as the scene may have been unregistered since this screen was made; find()
    // adds no entry for a missing name.
    const auto it = registry().find(nextSceneName_);
    std::shared_ptr<engine::Node> layer;
    if (it != registry().end() && it->second) layer = it->second({characterName, character_});
    // The cast gives null in three cases: no factory, a factory that returned nothing, and a layer
    // that is not a LoadTexturesDelegate.
    auto* delegate = dynamic_cast<LoadTexturesDelegate*>(layer.get());
    if (!delegate) {
        platform::logWarning("Game", "No layer for the %s scene: the loading screen stays",
                             nextSceneName_.c_str());
        return;
    }
    // nextLayer_ owns the layer and nextDelegate_ is a plain pointer into the same object, so the
    // two are set together.
    nextLayer_ = std::move(layer);
    nextDelegate_ = delegate;
    after(kStepDelay, &LoadingLayer::preloadNextLayer);
}

void LoadingLayer::preloadNextLayer() {
    if (!nextDelegate_) return;
    // The layer is itself the target to be told, through preloadedTextures. shared_from_this()
    // gives the base node, hence the cast.
    auto self = std::dynamic_pointer_cast<LoadingLayer>(shared_from_this());
    nextDelegate_->preloadTexturesWithTarget(self);
}

void LoadingLayer::preloadedTextures() {
    // Put off by a step because a scene with nothing to load reports at once: without the delay
    // its postInit would run inside its own preloadTexturesWithTarget call.
    after(kStepDelay, &LoadingLayer::transitionToNextScene);
}

void LoadingLayer::transitionToNextScene() {
    auto* director = engine::Director::current();
    if (!nextDelegate_ || !director) return;
    // Comes after the preload, as it builds from the cached textures, and before the scene is
    // shown, so that the fade starts on a finished layer.
    nextDelegate_->postInit();
    auto scene = engine::Scene::create(nextSceneName_);
    scene->addChild(nextLayer_);
    director->replaceScene(engine::TransitionCrossFade::create(kCrossFadeSeconds, scene));
}

void LoadingLayer::after(double seconds, void (LoadingLayer::*step)()) {
    if (!platform::Services::current().runLoop) {
        platform::logCritical("Game", "No run loop: the loading screen cannot go on");
        return;
    }
    // Ends with the layer's registrations: a loading screen taken off the stage goes no further.
    registrations().callAfter(seconds, [weak = weak_from_this(), step] {
        if (auto self = weak.lock()) (static_cast<LoadingLayer*>(self.get())->*step)();
    });
}

}  // namespace game
