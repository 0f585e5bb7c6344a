#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/textures/SpriteFrame.h"
#include "engine/textures/SpriteFrameCache.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/formats/ResourceFormats.h"
#include "game/app/GameLayer.h"
#include "game/render/QKFileUtils.h"
#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfItem.h"
#include "game/shelves/ShelfPage.h"
#include "game/workbench/ShelfItemWorkBench.h"
#include "platform/sound/RecordingSoundEngine.h"
#include "tests/support/GLTest.h"
#include "tests/support/PlainFrames.h"

namespace testsupport {

// A running scene with a game layer and the shelves' art as plain coloured frames, so that
// pages, shelves and items lay out at the sizes of the real art: pages 384 x 120 points
// (doubled on a tablet), thumbnails 40 x 40 (or as asked).
class ShelfFixture : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        host->makeCurrent();
        scene = engine::Scene::create();
        director().runWithScene(scene);
        host->step();
        layer = game::GameLayer::create();
        scene->addChild(layer);
        const float u = director().isTablet() ? 2 : 1;
        addFrame("swipe_background_color2.png", {384 * u, 120 * u}, {250, 250, 250, 255});
        addFrame("swipe_background_color1.png", {384 * u, 112 * u}, {255, 255, 255, 255});
        addFrame("swipe_background_shadow.png", {384 * u, 20 * u}, {0, 0, 0, 60});
        addFrame("swipe_background_stitches.png", {384 * u, 4 * u}, {120, 90, 60, 255});
        addFrame("decoration_box.png", {70 * u, 50 * u}, {200, 150, 90, 255});
        addFrame("DetailView_PageDotBlack.png", {10 * u, 10 * u}, {40, 40, 40, 255});
        addFrame("DetailView_PageDotWhite.png", {10 * u, 10 * u}, {255, 255, 255, 255});
        addFrame("accessories_shelf_tile.png", {80 * u, 65 * u}, {190, 140, 90, 255});
        addFrame("accessories_shelf_box_tile.png", {80 * u, 65 * u}, {150, 100, 60, 255});
        addFrame("thumb_shadow.png", {40 * u, 40 * u}, {0, 0, 0, 80});
    }

    // The built bundle's workbench art (the prints' swatches, the board's buttons) in the frame
    // cache, over the plain frames, for tests of the real prints.
    void useBuiltBenchArt() {
        useBuiltBundle();
        engine::installResourceFormats();
        director().spriteFrameCache().addSpriteFramesWithFile(
            game::QKFileUtils::fullName("workbench_GUI.plist"));
    }

    // A plain frame of one colour.
    void addFrame(const std::string& name, engine::Size size, engine::Color4B colour) {
        addPlainFrame(director(), name, size, colour);
    }

    // Items with thumbnails "<prefix>0.png"... of the given size, each its own colour.
    template <typename Item = game::ShelfItem>
    std::vector<std::shared_ptr<game::ShelfItem>> makeItems(const std::string& prefix, int count,
                                                            engine::Size size = {40, 40}) {
        std::vector<std::shared_ptr<game::ShelfItem>> items;
        for (int i = 0; i < count; ++i) {
            const std::string name = prefix + std::to_string(i) + ".png";
            const auto c = static_cast<std::uint8_t>(60 + 25 * i);
            addFrame(name, size, {c, static_cast<std::uint8_t>(200 - c), 180, 255});
            auto item = std::make_shared<Item>();
            item->initWithThumbName(name, "thumb_shadow.png", name, layer);
            items.push_back(item);
        }
        return items;
    }

    // A workbench-like horizontal shelf of `pages` print pages of eight items each, at the
    // bottom of the screen, set as the layer's shelf.
    template <typename Item = game::ShelfItem>
    std::shared_ptr<game::Shelf> horizontalShelf(int pages = 3) {
        std::vector<std::shared_ptr<game::ShelfPage>> list;
        for (int p = 0; p < pages; ++p) {
            list.push_back(game::ShelfPage::create(
                game::ShelfType::Patterns, makeItems<Item>("p" + std::to_string(p) + "_", 8),
                {255, 200, 200}, {200, 255, 200}, p == 0, p == pages - 1));
        }
        auto shelf = game::Shelf::create(std::move(list), false);
        layer->addChild(shelf);
        layer->setShelf(shelf);
        shelf->selectPage(0, false);
        return shelf;
    }

    platform::RecordingSoundEngine sound;
    platform::ScopedSoundEngine installedSound{sound};
    std::shared_ptr<engine::Scene> scene;
    std::shared_ptr<game::GameLayer> layer;
};

}  // namespace testsupport
