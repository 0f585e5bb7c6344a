#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/textures/SpriteFrame.h"
#include "engine/textures/Texture2D.h"
#include "game/state/GameManager.h"
#include "game/workbench/GarmentContainer.h"
#include "game/workbench/ScrollableWorkSurface.h"
#include "platform/sound/RecordingSoundEngine.h"
#include "tests/support/GLTest.h"
#include "tests/support/PlainFrames.h"

namespace testsupport {

// A running scene and boards without art (a board is as wide as the screen whatever its
// picture), with the swipe handles as plain frames of the real art's size: 36 x 72 points,
// doubled on a tablet. Page changes sound through a recording engine.
class SurfaceFixture : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        host->makeCurrent();
        game::GameManager::sharedManager().reset();
        scene = engine::Scene::create();
        director().runWithScene(scene);
        host->step();
        const float u = director().isTablet() ? 2 : 1;
        addFrame("swipeHandle1.png", {36 * u, 72 * u});
        addFrame("swipeHandle2.png", {36 * u, 72 * u});
    }

    void TearDown() override {
        surface.reset();
        scene.reset();
        GLTest::TearDown();
    }

    void addFrame(const std::string& name, engine::Size size) {
        addPlainFrame(director(), name, size, {200, 200, 200, 200});
    }

    // A surface of `count` boards on the stage, showing page 0.
    std::shared_ptr<game::ScrollableWorkSurface> makeSurface(int count) {
        static const char* kTypes[] = {game::GarmentContainer::kShirtArms,
                                       game::GarmentContainer::kShirtBody,
                                       game::GarmentContainer::kPants};
        std::vector<std::shared_ptr<game::GarmentContainer>> boards;
        for (int i = 0; i < count; ++i) {
            boards.push_back(
                game::GarmentContainer::create(nullptr, nullptr, kTypes[(3 - count + i) % 3]));
        }
        surface = game::ScrollableWorkSurface::create(std::move(boards));
        surface->setSound("garmentpart_swipe.caf");
        scene->addChild(surface);
        surface->selectPage(0, false);
        return surface;
    }

    float nodeX() const { return surface->scrollableNode()->position().x; }
    // The strip's x with page `page` centred.
    float restX(int page) {
        return -static_cast<float>(page) * surface->pageWidth() -
               (surface->pageWidth() - director().winSize().width) / 2;
    }

    platform::RecordingSoundEngine sound;
    platform::ScopedSoundEngine installedSound{sound};
    std::shared_ptr<engine::Scene> scene;
    std::shared_ptr<game::ScrollableWorkSurface> surface;
};

}  // namespace testsupport
