#pragma once

#include <memory>

#include "engine/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/formats/ResourceFormats.h"
#include "game/render/QKRenderUtils.h"
#include "platform/sound/RecordingSoundEngine.h"
#include "tests/support/GLTest.h"

namespace testsupport {

// Garments need the built bundle's art and shaders, a running scene and a pattern; their sounds
// go to a recording engine.
class GarmentFixture : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        useBuiltBundle();
        engine::installResourceFormats();
        host->makeCurrent();
        game::QKRenderUtils::setupShaders();
        scene = engine::Scene::create();
        director().runWithScene(scene);
        host->step();
        engine::Image grey;
        grey.width = 320;
        grey.height = 480;
        grey.pixels.assign(std::size_t(320) * 480 * 4, 190);
        pattern = engine::Texture2D::fromImage(grey, director().glState());
    }

    platform::RecordingSoundEngine sound;
    platform::ScopedSoundEngine installedSound{sound};
    std::shared_ptr<engine::Scene> scene;
    std::shared_ptr<engine::Texture2D> pattern;
};

}  // namespace testsupport
