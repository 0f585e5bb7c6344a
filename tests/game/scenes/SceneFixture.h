#pragma once

#include <memory>
#include <string>

#include "engine/Director.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "engine/textures/formats/ResourceFormats.h"
#include "game/app/LoadingLayer.h"
#include "game/render/PatternTextures.h"
#include "game/render/PreloadTarget.h"
#include "game/render/QKRenderUtils.h"
#include "game/scenes/DressingRoomLayer.h"
#include "game/scenes/WorkBenchLayer.h"
#include "game/state/GameManager.h"
#include "platform/app/DeviceProfile.h"
#include "tests/support/GLTest.h"

namespace testsupport {

struct Loaded : game::PreloadTarget {
    void preloadedTextures() override { done = true; }
    bool done = false;
};

// The game's scenes on the built bundle's art, with the game's shaders, on the device
// `deviceName` names.
class SceneFixture : public GLTest {
protected:
    virtual std::string deviceName() const { return "phone"; }
    platform::DeviceProfile profile() const override {
        return *platform::DeviceProfile::named(deviceName(), 1);
    }
    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        useBuiltBundle();
        engine::installResourceFormats();
        game::QKRenderUtils::setupShaders();
    }

    // Loads a scene layer's art as the loading screen does, then shows the layer alone, at once
    // (no transition). Null, with a failure, when the art never finishes loading.
    template <typename SceneLayer>
    std::shared_ptr<engine::Scene> show(const std::shared_ptr<SceneLayer>& layer) {
        auto target = std::make_shared<Loaded>();
        layer->preloadTexturesWithTarget(target);
        if (!stepUntil([&] { return target->done; })) {
            ADD_FAILURE() << "the scene's art never finished loading";
            return nullptr;
        }
        layer->postInit();
        auto scene = engine::Scene::create();
        scene->addChild(layer);
        director().runWithScene(scene);
        return scene;
    }

    // Waits for the running scene's `Layer` to be `ready`, then lets it settle for a second.
    // Null, with a failure, when it never is.
    template <typename Layer, typename Ready>
    std::shared_ptr<Layer> settledLayer(Ready ready) {
        const bool came = stepUntil([&] {
            auto layer = runningLayer<Layer>();
            return layer && ready(*layer);
        });
        if (!came) {
            ADD_FAILURE() << "the scene never came";
            return nullptr;
        }
        host->stepSeconds(1);
        return runningLayer<Layer>();
    }
    std::shared_ptr<game::DressingRoomLayer> roomOnceTheFigureStands() {
        return settledLayer<game::DressingRoomLayer>(
            [](const game::DressingRoomLayer& room) { return room.character() != nullptr; });
    }
    std::shared_ptr<game::WorkBenchLayer> benchOnceItsShelfIsUp() {
        return settledLayer<game::WorkBenchLayer>(
            [](const game::WorkBenchLayer& bench) { return bench.shelf() != nullptr; });
    }
    // A tap on a one-button menu's button, held for two frames, and two frames after it.
    void tapButton(const engine::Menu& menu) {
        tapWorld(menu.convertToWorldSpace(menu.children().front()->position()), 2, 2);
    }

    // A new game with the character, its room entered through the loading screen as the
    // character menu enters it, with the workbench to go on to. The room once its figure stands.
    std::shared_ptr<game::DressingRoomLayer> newGameThroughTheLoadingScreen(
        const std::string& name) {
        game::DressingRoomLayer::registerScene();
        game::WorkBenchLayer::registerScene();
        auto& state = game::GameManager::sharedManager();
        state.selectedFirstCharacter = false;
        state.resetGame(game::PatternTextures::plainColour);
        state.characterName = name;
        director().runWithScene(game::LoadingLayer::transitionToDressingRoomWithColor(
            {255, 255, 255, 255}, true, false));
        return roomOnceTheFigureStands();
    }
    // The room's way to the workbench by touch, a tap on its box; the room is let go. The bench
    // once its shelf is up.
    std::shared_ptr<game::WorkBenchLayer> tapFromRoomToBench(
        std::shared_ptr<game::DressingRoomLayer>& room) {
        tapButton(*room->parts().detailViewMenu);
        room.reset();
        return benchOnceItsShelfIsUp();
    }
    // The workbench's way back by touch, a tap on its back button; the bench is let go. The room
    // once its figure stands.
    std::shared_ptr<game::DressingRoomLayer> tapFromBenchToRoom(
        std::shared_ptr<game::WorkBenchLayer>& bench) {
        tapButton(*bench->backMenu());
        bench.reset();
        return roomOnceTheFigureStands();
    }

    // The dressing room of the game as it stands, left for the workbench the way the room
    // leaves: it renders the garments' outlines and saves the outfit first.
    void leaveRoomForBench(const std::string& name) {
        auto room = game::DressingRoomLayer::layerWithCharacter(name);
        if (!show(room)) return;
        host->step(2);
        room->prepareToLeaveScene();
        director().runWithScene(engine::Scene::create());
        host->step(2);
    }
};

}  // namespace testsupport
