/*
 * Runs sprite sheets and their atlas through the whole loading path: files in a test bundle, the
 * installed resource formats, the director's caches and finally the screen. The fixture writes a
 * compressed atlas and a sheet that names it before each test. The tests then load, draw, remove
 * and reload frames, and a last fixture repeats the load on a high-resolution phone.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Director.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/formats/ResourceFormats.h"
#include "tests/engine/textures/FormatFixtures.h"
#include "tests/support/GLTest.h"

namespace {

using fixtures::Bytes;

// A 4x2 RGBA atlas: the left 2x2 red, the right 2x2 blue, as a premultiplied version 2 PVR.
Bytes atlas() {
    // Pixels are laid out row by row, so each row is two red pixels followed by two blue ones.
    Bytes pixels;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            const Bytes p = x < 2 ? Bytes{255, 0, 0, 255} : Bytes{0, 0, 255, 255};
            pixels.insert(pixels.end(), p.begin(), p.end());
        }
    }
    return fixtures::pvrV2(0x12, 4, 2, pixels);
}

// Writes a sheet with a red and a blue frame, both cut from "atlas.pvr.ccz". With scale 1 red
// covers (0, 0, 2, 2) and blue (2, 0, 2, 2). The prefix keeps the frame names of different sheets
// apart. A failed ASSERT leaves only this helper, and the calling test goes on.
void writeSheet(const std::string& path, const std::string& prefix, double scale, bool binary) {
    ASSERT_TRUE(fixtures::writeFile(
        path,
        fixtures::plistBytes(
            fixtures::sheet(
                2,
                {{prefix + "red.png",
                  fixtures::frameRecord(2, 0, 0, 2 * scale, 2 * scale, 0, 0, 2 * scale, 2 * scale)},
                 {prefix + "blue.png", fixtures::frameRecord(2, 2 * scale, 0, 2 * scale, 2 * scale,
                                                             0, 0, 2 * scale, 2 * scale)}},
                "atlas.pvr.ccz"),
            binary)));
}

class ResourceFormatsGLTest : public testsupport::GLTest {
protected:
    void SetUp() override {
        testsupport::GLTest::SetUp();
        engine::installResourceFormats();
        ASSERT_TRUE(fixtures::writeFile(bundleFile("atlas.pvr.ccz"), fixtures::ccz(atlas())));
        writeSheet(bundleFile("sheet.plist"), "", 1, false);
    }
    void TearDown() override {
        // Back to the engine's defaults for the tests that run after these in this process.
        engine::TextureCache::setPathResolver({});
        engine::TextureCache::setImageReader({});
        engine::SpriteFrameCache::setSheetReader({});
        testsupport::GLTest::TearDown();
    }
};

TEST_F(ResourceFormatsGLTest, SheetFramesReachTheDirectorsFrameCache) {
    auto& frames = director().spriteFrameCache();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("sheet.plist"));
    auto red = frames.spriteFrameByName("red.png");
    auto blue = frames.spriteFrameByName("blue.png");
    ASSERT_TRUE(red && blue);
    EXPECT_EQ(red->rect, engine::Rect(0, 0, 2, 2));
    EXPECT_EQ(blue->rect, engine::Rect(2, 0, 2, 2));
    // Both frames share the atlas, loaded once through the texture cache from the container.
    EXPECT_EQ(red->texture, blue->texture);
    // Two null textures would also have compared equal above, so presence is checked on its own.
    ASSERT_TRUE(red->texture);
    EXPECT_EQ(red->texture->pixelsWide(), 4);
    EXPECT_EQ(director().textureCache().textureForKey(bundleFile("atlas.pvr.ccz")), red->texture);

    // Drawn: the blue frame scaled up shows blue.
    auto scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create(engine::Color4B{0, 0, 0, 255}));
    auto sprite = engine::Sprite::createWithSpriteFrame(blue);
    sprite->setPosition({160, 240});
    // Turns the 2x2 frame into 40x40 points, large enough to sample away from its edges.
    sprite->setScale(20);
    scene->addChild(sprite);
    director().runWithScene(scene);
    host->step();
    const auto shot = host->readPixels();
    const auto* p = shot.pixel(160, 240);
    // Low red alone would also hold for the black layer behind; high blue is what proves that the
    // sprite was drawn. Both leave a margin of 2 for rounding.
    EXPECT_LE(p[0], 2);
    EXPECT_GE(p[2], 253);
}

TEST_F(ResourceFormatsGLTest, MissingSheetOrAtlasAddsNoFrames) {
    auto& frames = director().spriteFrameCache();
    EXPECT_FALSE(frames.addSpriteFramesWithFile("absent.plist"));
    writeSheet(bundleFile("orphan.plist"), "orphan_", 1, true);
    // No sheet has been loaded in this test so far, so the texture cache holds no copy that could
    // take the place of the deleted atlas. The sheet itself is valid, and still none of its frames
    // may be added.
    std::filesystem::remove(bundleFile("atlas.pvr.ccz"));
    EXPECT_FALSE(frames.addSpriteFramesWithFile("orphan.plist"));
    EXPECT_FALSE(frames.spriteFrameByName("orphan_red.png"));
}

TEST_F(ResourceFormatsGLTest, AFrameRemovedByNameComesBackWhenItsSheetIsAddedAgain) {
    auto& frames = director().spriteFrameCache();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("sheet.plist"));
    // Leaves the sheet half loaded: blue stays while red is gone. Adding the sheet again must
    // notice this instead of counting it as done.
    frames.removeSpriteFrameByName("red.png");
    EXPECT_FALSE(frames.spriteFrameByName("red.png"));
    ASSERT_TRUE(frames.addSpriteFramesWithFile("sheet.plist"));
    EXPECT_TRUE(frames.spriteFrameByName("red.png")) << "read again, not taken as loaded";

    // Removing the sheet still takes all of its frames.
    frames.removeSpriteFramesFromFile("sheet.plist");
    EXPECT_FALSE(frames.spriteFrameByName("red.png"));
    EXPECT_FALSE(frames.spriteFrameByName("blue.png"));
}

// Runs as a phone at scale 2, where "-hd" is tried before the plain name. The inherited SetUp
// still writes the plain sheet and atlas, so both variants lie side by side.
class HighResolutionPhoneTest : public ResourceFormatsGLTest {
protected:
    platform::DeviceProfile profile() const override {
        return *platform::DeviceProfile::named("phone", 2);
    }
};

TEST_F(HighResolutionPhoneTest, TheHdVariantIsReadAndItsPixelsBecomePoints) {
    ASSERT_TRUE(fixtures::writeFile(bundleFile("atlas-hd.pvr.ccz"), fixtures::ccz(atlas())));
    // The prefix shows which file was read: "hd_red.png" exists only in this sheet and "red.png"
    // only in the plain one.
    writeSheet(bundleFile("sheet-hd.plist"), "hd_", 1, true);
    auto& frames = director().spriteFrameCache();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("sheet.plist"));
    EXPECT_FALSE(frames.spriteFrameByName("red.png"));
    auto red = frames.spriteFrameByName("hd_red.png");
    ASSERT_TRUE(red);
    // The sheet says 2x2 pixels; at scale 2 that is 1x1 points, for the rect and the original size
    // alike.
    EXPECT_EQ(red->rect, engine::Rect(0, 0, 1, 1));
    EXPECT_EQ(red->originalSize, engine::Size(1, 1));
}

}  // namespace
