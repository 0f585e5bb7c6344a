#pragma once

#include <memory>
#include <string>

#include "engine/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/textures/formats/ResourceFormats.h"
#include "game/render/PreloadTarget.h"
#include "game/render/QKRenderUtils.h"
#include "game/scenes/DressingRoomLayer.h"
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
