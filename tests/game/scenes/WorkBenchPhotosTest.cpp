#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/textures/SpriteFrameCache.h"
#include "engine/textures/Texture2D.h"
#include "game/scenes/WorkBenchLayer.h"
#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfItemCamera.h"
#include "game/shelves/ShelfItemPhotoPattern.h"
#include "game/shelves/ShelfPageCamera.h"
#include "game/state/GameManager.h"
#include "platform/camera/CameraQuery.h"
#include "platform/files/Files.h"
#include "tests/game/scenes/BenchFixture.h"

namespace {

using engine::Vec2;
using game::GameManager;
using game::ShelfItemCamera;
using game::ShelfItemPhotoPattern;
using game::WorkBenchLayer;

// A picture of one colour.
engine::Image plain(int width, int height, engine::Color4B c) {
    engine::Image image;
    image.width = width;
    image.height = height;
    for (int i = 0; i < width * height; ++i)
        image.pixels.insert(image.pixels.end(), {c.r, c.g, c.b, c.a});
    return image;
}

class BenchPhotosTest : public testsupport::BenchFixture {
protected:
    void TearDown() override {
        GameManager::sharedManager().latestPhotoPattern.reset();
        BenchFixture::TearDown();
    }
    std::shared_ptr<game::ShelfPageCamera> cameraPage() const {
        return bench->shelf()->cameraPage();
    }
};

TEST_F(BenchPhotosTest, TheCameraButtonShowsOnlyWhereThereIsACamera) {
    for (bool camera : {false, true}) {
        SCOPED_TRACE(camera ? "a camera" : "no camera");
        platform::CameraQuery::setCameraAvailable(camera);
        newGame("girl", true);
        ASSERT_FALSE(HasFatalFailure());
        open();
        ASSERT_FALSE(HasFatalFailure());
        const auto& items = cameraPage()->shelfItems();
        ASSERT_EQ(items.size(), camera ? 1u : 0u);
        if (camera) {
            auto button = std::dynamic_pointer_cast<ShelfItemCamera>(items[0]);
            ASSERT_TRUE(button);
            EXPECT_EQ(button->inputSrc(), ShelfItemCamera::kCamera);
            EXPECT_EQ(button->thumbName(), "pattern_camera_button.png");
            EXPECT_EQ(button->soundName(), "detail_camera.caf");
            EXPECT_EQ(button->delegate().get(),
                      static_cast<game::CameraItemDelegate*>(bench.get()));
            EXPECT_EQ(button->gameLayer(), bench);
        }
        close();
    }
}

// A fabric photo of an earlier game is offered again at a new game: the print waits in the game
// state and the workbench puts it on its camera page, after the buttons, showing the photo.
TEST_F(BenchPhotosTest, ANewGameOffersTheStoredPhotoPrintAgain) {
    WorkBenchLayer::registerScene();
    platform::CameraQuery::setCameraAvailable(true);
    ASSERT_TRUE(plain(64, 48, {20, 200, 40, 255})
                    .savePNG(files->documentsFile("latest_photo_pattern.png")));
    newGame("girl", true);
    ASSERT_FALSE(HasFatalFailure());
    auto stored = GameManager::sharedManager().latestPhotoPattern;
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->textureName(), "latest_photo_pattern.png");
    open();
    ASSERT_FALSE(HasFatalFailure());
    const auto& items = cameraPage()->shelfItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1], stored);
    EXPECT_EQ(stored->gameLayer(), bench);
    EXPECT_TRUE(stored->shadow());
    EXPECT_EQ(stored->position(), stored->homePosition());
    // Swatches flying home show this photo's swatch.
    auto frame = director().spriteFrameCache().spriteFrameByName("photopattern_thumb.png");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->texture, stored->texture());
    ASSERT_TRUE(stored->fullSizeImage());
    const engine::Image full = testsupport::readTexture(*stored->fullSizeImage()->texture());
    EXPECT_EQ(full.width, 64);
    EXPECT_EQ(full.pixel(10, 10)[1], 200);
}

}  // namespace
