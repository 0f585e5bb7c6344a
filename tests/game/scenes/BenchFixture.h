#pragma once

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/textures/Texture2D.h"
#include "game/app/LoadingLayer.h"
#include "game/render/PatternTextures.h"
#include "game/scenes/WorkBenchLayer.h"
#include "game/state/GameManager.h"
#include "game/workbench/GarmentContainer.h"
#include "game/workbench/ShelfItemPattern.h"
#include "platform/camera/CameraQuery.h"
#include "tests/game/scenes/SceneFixture.h"

namespace testsupport {

using engine::Vec2;
using game::GameManager;
using game::LoadingLayer;
using game::ShelfItemPattern;
using game::WorkBenchLayer;

// Counts the pixels of a texture that differ from another of the same size.
inline int differingPixels(const engine::Texture2D& a, const engine::Texture2D& b) {
    const engine::Image pa = testsupport::readTexture(a);
    const engine::Image pb = testsupport::readTexture(b);
    if (pa.width != pb.width || pa.height != pb.height) return -1;
    int differ = 0;
    for (std::size_t i = 0; i + 3 < pa.pixels.size(); i += 4) {
        for (std::size_t c = 0; c < 4; ++c) {
            if (std::abs(int(pa.pixels[i + c]) - int(pb.pixels[i + c])) > 2) {
                ++differ;
                break;
            }
        }
    }
    return differ;
}

// A workbench on the built bundle's art, reached the way the dressing room leaves for it: the
// room renders the garments' outlines and saves the outfit first.
class BenchFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        if (HasFatalFailure()) return;
        platform::CameraQuery::setCameraAvailable(false);
        // A later run: neither the first visit's lesson nor the shelf hint gets in the way.
        defaults.setInteger("number_of_launches", 2);
    }
    void TearDown() override {
        bench.reset();
        scene.reset();
        auto& state = GameManager::sharedManager();
        state.draggablePatternShirtBody.reset();
        state.draggablePatternShirtArms.reset();
        state.draggablePatternPants.reset();
        state.decorationsBody.clear();
        state.decorationsPants.clear();
        state.decorationsLeftArm.clear();
        state.decorationsRightArm.clear();
        state.selectedShelfPage = 0;
        state.selectedWorkSurface = 1;
        LoadingLayer::unregisterScene(LoadingLayer::kWorkBench);
        LoadingLayer::unregisterScene(LoadingLayer::kDressingRoom);
        platform::CameraQuery::setCameraAvailable(std::nullopt);
        SceneFixture::TearDown();
    }

    // A new game for `name`, dressed with sleeves or bare arms, handed to a new workbench.
    void newGame(const std::string& name, bool sleeves) {
        auto& state = GameManager::sharedManager();
        state.selectedFirstCharacter = false;
        state.characterName = name;
        state.resetGame(game::PatternTextures::plainColour);
        if (!sleeves) {
            state.leftArmShape = state.rightArmShape = std::int32_t(state.armShapes.size());
        }
        leaveRoomForBench(name);
    }

    void open() {
        bench = WorkBenchLayer::layer();
        scene = show(bench);
        ASSERT_TRUE(scene);
        host->step(2);
    }

    void close() {
        bench.reset();
        scene.reset();
        director().runWithScene(engine::Scene::create());
        host->step(2);
    }

    // Lays a print on the board as a drop would leave it: full size, under the board's pattern.
    std::shared_ptr<ShelfItemPattern> dropPrint(game::GarmentContainer& board,
                                                const std::string& name, Vec2 at) {
        auto print = ShelfItemPattern::create(
            name + "_button.png", "pattern_color_button_shadow.png", name + ".png", bench);
        print->scaleToFullSizeAnimated(false);
        print->setPosition(at);
        board.setCurrentDraggablePattern(print);
        board.addLooseItem(print, 0);
        return print;
    }

    std::shared_ptr<WorkBenchLayer> bench;
    std::shared_ptr<engine::Scene> scene;
};

// The mean colour of a square of the screen around a world point.
inline std::array<int, 3> meanColour(const engine::Image& shot, float scale, Vec2 world, int half) {
    const int cx = int(world.x * scale), cy = int(world.y * scale);  // row 0 is the bottom
    long sum[3] = {0, 0, 0};
    int n = 0;
    for (int y = cy - half; y <= cy + half; ++y) {
        for (int x = cx - half; x <= cx + half; ++x) {
            if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) continue;
            const std::size_t i = (std::size_t(y) * std::size_t(shot.width) + std::size_t(x)) * 4;
            for (int c = 0; c < 3; ++c) sum[c] += shot.pixels[i + std::size_t(c)];
            ++n;
        }
    }
    if (n == 0) return {0, 0, 0};
    return {int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)};
}

}  // namespace testsupport
