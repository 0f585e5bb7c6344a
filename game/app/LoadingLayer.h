#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/nodes/LayerColor.h"
#include "game/render/PreloadTarget.h"

namespace engine {
class Animate;
class Scene;
class Sprite;
}  // namespace engine

namespace game {

class Character;
class LoadTexturesDelegate;

// The scenes by name, and the screen every change into a heavy scene goes through: a full-screen
// colour layer, with a turning loader in the corner when asked for, that builds the next scene's
// layer by its name, lets it preload its atlases, tells it to finish its set-up and cross-fades to
// it. On the way into the dressing room from the character menu it starts a new game, keeping the
// chosen character's name. Each step waits 0.01 s so that a frame of the loading screen is
// drawn between the heavy ones. Main thread only.
class LoadingLayer : public engine::LayerColor, public PreloadTarget {
public:
    static constexpr const char* kTitle = "Title";
    static constexpr const char* kCharacterMenu = "CharacterMenu";
    static constexpr const char* kDressingRoom = "DressingRoom";
    static constexpr const char* kWorkBench = "WorkBench";
    static constexpr const char* kPhotoPattern = "PhotoPattern";
    static constexpr const char* kCharacterPhoto = "CharacterPhoto";

    // What a scene's layer is made from.
    struct SceneRequest {
        // The game state's character, kept across a new game.
        std::string characterName;
        // The dressed figure carried to the character photo scene; null otherwise.
        std::shared_ptr<Character> character;
    };
    // Makes a scene's layer; the layer adopts LoadTexturesDelegate.
    using LayerFactory = std::function<std::shared_ptr<engine::Node>(const SceneRequest&)>;

    // Makes a whole scene that is entered without the loading screen.
    using SceneMaker = std::function<std::shared_ptr<engine::Scene>()>;

    // The one way a scene finds the next: each scene registers under its scene name, a heavy
    // one the maker of its layer (built through the loading screen), a light one (the title, the
    // character menu) the maker of its whole scene. A scene nobody has registered cannot be
    // reached: asking for it logs and leaves the running scene alone.
    static void registerScene(const std::string& name, LayerFactory factory);
    static void registerScene(const std::string& name, SceneMaker maker);
    static void unregisterScene(const std::string& name);
    static bool canReach(const std::string& name);
    // A new scene of a light scene; null, with a log line, when it cannot be reached.
    static std::shared_ptr<engine::Scene> sceneNamed(const std::string& name);

    // Each answers a new scene whose only child is a new loading layer for the named scene;
    // the caller wraps it in a fade and replaces the running scene with it. Null, with a log
    // line, when that scene cannot be reached yet (the caller then stays where it is).
    static std::shared_ptr<engine::Scene> transitionToDressingRoomWithColor(engine::Color4B color,
                                                                            bool showLoader,
                                                                            bool shouldReset);
    static std::shared_ptr<engine::Scene> transitionToWorkBenchWithColor(engine::Color4B color,
                                                                         bool showLoader);
    static std::shared_ptr<engine::Scene> transitionToPhotoPatternWithColor(engine::Color4B color,
                                                                            bool showLoader);
    static std::shared_ptr<engine::Scene> transitionToCharacterPhotoLayerWithColor(
        engine::Color4B color, bool showLoader, std::shared_ptr<Character> character);

    // The colour layer over the whole screen, with the loader built when asked for.
    static std::shared_ptr<LoadingLayer> initWithNextSceneName(const std::string& name,
                                                               engine::Color4B color,
                                                               bool showLoader);
    LoadingLayer(std::string nextSceneName, engine::Color4B color);
    // Takes the loader's frames out of the frame cache and its atlas out of the texture cache,
    // shown or not, and cancels every delayed step still pending.
    ~LoadingLayer() override;

    // Once the way in has ended: the loader turns, and the loading starts.
    void onEnterTransitionDidFinish() override;
    // Starts a new game when asked, builds the next layer and, a moment later, has it
    // preload.
    void loadNextScene();
    // Finishes the next layer and cross-fades to it.
    void transitionToNextScene();
    // The next layer's atlases are in.
    void preloadedTextures() override;

    const std::string& nextSceneName() const { return nextSceneName_; }
    const std::shared_ptr<engine::Node>& nextLayer() const { return nextLayer_; }
    engine::Color4B transitionColor() const { return transitionColor_; }
    const std::shared_ptr<Character>& character() const { return character_; }
    void setCharacter(std::shared_ptr<Character> character) { character_ = std::move(character); }
    const std::shared_ptr<engine::Sprite>& loader() const { return loader_; }
    const std::shared_ptr<engine::Animate>& loadingAnimation() const { return loadingAnimation_; }
    bool shouldResetGame() const { return shouldResetGame_; }
    void setShouldResetGame(bool reset) { shouldResetGame_ = reset; }

private:
    void buildLoader();
    void preloadNextLayer();
    // Runs `step` on this layer `seconds` from now, unless the layer is gone by then.
    void after(double seconds, void (LoadingLayer::*step)());

    std::string nextSceneName_;
    std::shared_ptr<engine::Node> nextLayer_;
    LoadTexturesDelegate* nextDelegate_ = nullptr;  // nextLayer_ as the protocol
    engine::Color4B transitionColor_;
    std::shared_ptr<Character> character_;
    std::shared_ptr<engine::Sprite> loader_;
    std::shared_ptr<engine::Animate> loadingAnimation_;
    bool shouldResetGame_ = false;
};

}  // namespace game
