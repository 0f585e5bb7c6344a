#pragma once

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/nodes/Scene.h"
#include "game/app/LoadingLayer.h"
#include "game/render/PatternTextures.h"
#include "game/scenes/DressingRoomLayer.h"
#include "game/state/GameManager.h"
#include "platform/camera/CameraQuery.h"
#include "tests/game/scenes/SceneFixture.h"

namespace testsupport {

// The dressing room on the built bundle's art, on the device `deviceName` names.
class RoomFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        if (HasFatalFailure()) return;
        platform::CameraQuery::setCameraAvailable(std::nullopt);
    }
    void TearDown() override {
        room.reset();
        scene.reset();
        platform::CameraQuery::setCameraAvailable(std::nullopt);
        game::LoadingLayer::unregisterScene(game::LoadingLayer::kCharacterMenu);
        game::LoadingLayer::unregisterScene(game::LoadingLayer::kWorkBench);
        game::LoadingLayer::unregisterScene(game::LoadingLayer::kCharacterPhoto);
        game::GameManager::sharedManager().selectedFirstCharacter = false;
        SceneFixture::TearDown();
    }

    // A new game for the character and its room, entered at once (no transition).
    void build(const std::string& name, bool firstLaunch) {
        auto& state = game::GameManager::sharedManager();
        state.selectedFirstCharacter = firstLaunch;
        state.characterName = name;
        state.resetGame(game::PatternTextures::plainColour);
        enter(name);
    }
    // The room for the game as it stands.
    void enter(const std::string& name) {
        room = game::DressingRoomLayer::layerWithCharacter(name);
        scene = show(room);
        ASSERT_TRUE(scene);
        host->step(2);
    }
    // Replaces the room's scene with an empty one and lets the room go.
    void leaveRoom() {
        director().runWithScene(engine::Scene::create());
        room.reset();
        scene.reset();
        host->step(2);
    }

    // How many pixels of the window change when `node` is hidden for a frame: what it puts in
    // the picture. Two frames are stepped.
    int pixelsShownBy(engine::Node& node) {
        const engine::Image with = host->readPixels();
        node.setVisible(false);
        host->step();
        const engine::Image without = host->readPixels();
        node.setVisible(true);
        host->step();
        int changed = 0;
        for (std::size_t i = 0; i + 3 < with.pixels.size(); i += 4) {
            for (std::size_t c = 0; c < 3; ++c) {
                if (std::abs(int(with.pixels[i + c]) - int(without.pixels[i + c])) > 8) {
                    ++changed;
                    break;
                }
            }
        }
        return changed;
    }
    // The window's pixel count.
    int windowPixels() {
        const engine::Image image = host->readPixels();
        return image.width * image.height;
    }

    std::shared_ptr<game::DressingRoomLayer> room;
    std::shared_ptr<engine::Scene> scene;
};

}  // namespace testsupport
