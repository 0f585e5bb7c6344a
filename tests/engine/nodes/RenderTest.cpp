#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "tests/support/GLTest.h"

namespace {

using engine::Color4B;

class RenderTest : public testsupport::GLTest {
protected:
    // A 2x2 image: red, green on the top row; blue, half-transparent white below.
    void writeQuadrants(const std::string& name) {
        engine::Image image;
        image.width = 2;
        image.height = 2;
        image.pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
        ASSERT_TRUE(image.savePNG(bundleFile(name)));
    }

    // Pixel at view point (x, y), origin top left, phone at scale 1.
    std::array<int, 4> at(const engine::Image& shot, int x, int y) {
        const auto* p = shot.pixel(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
};

void expectNear(std::array<int, 4> actual, std::array<int, 4> expected, const char* where) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 2) << where << " channel " << i;
}

TEST_F(RenderTest, ColourLayerFillsTheWindowAndTheClearColourShowsElsewhere) {
    auto scene = engine::Scene::create();
    auto layer = engine::LayerColor::create(Color4B{200, 40, 60, 255}, {100, 50});
    layer->setPosition({10, 20});
    scene->addChild(layer);
    director().runWithScene(scene);
    host->step();

    const auto shot = host->readPixels();
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 480);
    // The layer spans x 10..110 and, from the bottom, y 20..70: view rows 410..460.
    expectNear(at(shot, 50, 440), {200, 40, 60, 255}, "inside the layer");
    expectNear(at(shot, 5, 440), {0, 0, 0, 0}, "left of the layer");
    expectNear(at(shot, 50, 400), {0, 0, 0, 0}, "above the layer");
}

TEST_F(RenderTest, SpriteDrawsItsImageUprightScaledAndBlendedPremultiplied) {
    writeQuadrants("quad.png");
    auto scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create(Color4B{0, 0, 0, 255}));
    auto sprite = engine::Sprite::create("quad.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->contentSize(), engine::Size(2, 2));
    sprite->setPosition({160, 240});
    sprite->setScale(50);  // 100x100 points centred in the window
    scene->addChild(sprite);
    director().runWithScene(scene);
    host->step();

    const auto shot = host->readPixels();
    expectNear(at(shot, 125, 205), {255, 0, 0, 255}, "top left");
    expectNear(at(shot, 195, 205), {0, 255, 0, 255}, "top right");
    expectNear(at(shot, 125, 275), {0, 0, 255, 255}, "bottom left");
    expectNear(at(shot, 195, 275), {128, 128, 128, 255}, "half white over black");
    expectNear(at(shot, 20, 20), {0, 0, 0, 255}, "outside the sprite");
}

TEST_F(RenderTest, OpacityTintAndFlipChangeWhatTheSpriteDraws) {
    writeQuadrants("quad.png");
    auto scene = engine::Scene::create();
    auto sprite = engine::Sprite::create("quad.png");
    ASSERT_TRUE(sprite);
    sprite->setPosition({160, 240});
    sprite->setScale(50);
    sprite->setFlipX(true);
    sprite->setOpacity(128);
    sprite->setColor({255, 255, 0});  // tint: keeps red and green, drops blue
    scene->addChild(sprite);
    director().runWithScene(scene);
    host->step();

    const auto shot = host->readPixels();  // straight alpha, over transparent black
    expectNear(at(shot, 125, 205), {0, 255, 0, 128}, "flipped: green now top left");
    expectNear(at(shot, 195, 205), {255, 0, 0, 128}, "flipped: red now top right");
    expectNear(at(shot, 195, 275), {0, 0, 0, 128}, "blue tinted away");
}

TEST_F(RenderTest, AMissingImageGivesNoSpriteAndTheSceneStillDraws) {
    EXPECT_EQ(engine::Sprite::create("no_such_image.png"), nullptr);
    auto scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create(Color4B{10, 20, 30, 255}));
    director().runWithScene(scene);
    host->step();
    expectNear(at(host->readPixels(), 1, 1), {10, 20, 30, 255}, "background");
}

TEST_F(RenderTest, TheCacheKeepsOneTextureAndPurgingSparesTexturesInUse) {
    writeQuadrants("quad.png");
    auto& cache = director().textureCache();
    auto a = cache.addImage("quad.png");
    auto b = cache.addImage("quad.png");
    EXPECT_EQ(a, b);
    auto sprite = engine::Sprite::createWithTexture(a);
    a.reset();
    b.reset();
    director().purgeCachedData();
    EXPECT_EQ(cache.count(), 1u) << "a sprite still draws it";
    sprite.reset();
    director().purgeCachedData();
    EXPECT_EQ(cache.count(), 0u);
}

}  // namespace

namespace {

class FrameRenderTest : public testsupport::GLTest {};

// An 8x4 atlas: the left 4x4 square holds a frame stored turned a quarter clockwise; its
// upright picture is 4 wide and 4 high with red on top and blue below. Turned clockwise, red
// lands on the right half of the stored square.
TEST_F(FrameRenderTest, RotatedAndTrimmedFramesDrawUprightAtTheirPlace) {
    engine::Image atlas;
    atlas.width = 8;
    atlas.height = 4;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            if (x >= 4) {
                atlas.pixels.insert(atlas.pixels.end(), {0, 255, 0, 255});  // the trimmed frame
            } else if (x >= 2) {
                atlas.pixels.insert(atlas.pixels.end(), {255, 0, 0, 255});
            } else {
                atlas.pixels.insert(atlas.pixels.end(), {0, 0, 255, 255});
            }
        }
    }
    auto texture = director().textureCache().addImage("atlas", atlas);
    auto rotated = engine::SpriteFrame::create(texture, {0, 0, 4, 4});
    rotated->rotated = true;
    // A 4x4 green frame trimmed out of a 12x12 picture, its centre 2 points right of and 2
    // above the picture's centre.
    auto trimmed = engine::SpriteFrame::create(texture, {4, 0, 4, 4});
    trimmed->originalSize = {12, 12};
    trimmed->offset = {2, 2};

    auto scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create(Color4B{0, 0, 0, 255}));
    auto a = engine::Sprite::createWithSpriteFrame(rotated);
    a->setScale(20);
    a->setPosition({80, 240});
    scene->addChild(a);
    auto b = engine::Sprite::createWithSpriteFrame(trimmed);
    EXPECT_EQ(b->contentSize(), engine::Size(12, 12));
    b->setScale(10);
    b->setPosition({220, 240});
    scene->addChild(b);
    director().runWithScene(scene);
    host->step();

    const auto shot = host->readPixels();
    auto at = [&](int x, int y) {
        const auto* p = shot.pixel(x, y);
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(80, 220), (std::array<int, 3>{255, 0, 0})) << "red on top";
    EXPECT_EQ(at(80, 260), (std::array<int, 3>{0, 0, 255})) << "blue below";
    // The 12x12 picture at scale 10 spans x 160..280, view y 180..300; the green 4x4 sits at
    // picture x 6..10, y 6..10 (from the bottom): window x 220..260, y 240..280.
    EXPECT_EQ(at(240, 220), (std::array<int, 3>{0, 255, 0})) << "inside the trimmed frame";
    EXPECT_EQ(at(200, 280), (std::array<int, 3>{0, 0, 0})) << "where the picture was trimmed";
}

TEST_F(FrameRenderTest, CascadingOpacityReachesChildrenOnlyWhenAsked) {
    auto scene = engine::Scene::create();
    auto parent = engine::Node::create();  // draws nothing itself
    parent->setOpacity(128);
    auto child = engine::LayerColor::create(Color4B{255, 255, 255, 255}, {100, 100});
    parent->addChild(child);
    scene->addChild(parent);
    director().runWithScene(scene);
    host->step();
    EXPECT_EQ(host->readPixels().pixel(50, 430)[3], 255) << "not cascading: the child is opaque";
    parent->setCascadeOpacityEnabled(true);
    host->step();
    EXPECT_NEAR(host->readPixels().pixel(50, 430)[3], 128, 2);
}

}  // namespace
