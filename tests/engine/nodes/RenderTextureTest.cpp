/*
 * Renders nodes into off-screen textures and onto the window, then checks the pixels and the GL
 * state that are left. In the first two cases drawing goes between beginWithClear and end, and the
 * result is read either from the texture itself or from the window once the texture has joined a
 * scene. The blend case draws one grey sprite over red under three blend settings. Node positions
 * count up from the bottom left while image rows count down from the top, so the checks turn y
 * over.
 */
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "tests/support/GLTest.h"

namespace {

class RenderTextureTest : public testsupport::GLTest {};

TEST_F(RenderTextureTest, DrawsIntoItsOwnViewportAndRestoresTheWindowFramebuffer) {
    director().runWithScene(engine::Scene::create());
    host->step();
    // glGetIntegerv asks the current context, so the window's context has to be current before its
    // framebuffer number is noted for the comparison after end().
    host->makeCurrent();
    GLint windowFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &windowFramebuffer);

    // Larger than the window: all of it must be drawn.
    auto rt = engine::RenderTexture::create(400, 600);
    ASSERT_TRUE(rt);
    auto square = engine::LayerColor::create({0, 255, 0, 255}, {100, 50});
    square->setPosition({300, 550});  // top right corner of the texture
    rt->beginWithClear({1, 0, 0, 1});
    rt->visitNode(*square);
    rt->end();

    GLint after = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
    EXPECT_EQ(after, windowFramebuffer);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The texture is 400 x 600, so finding 320 x 480 here means the window's viewport came back.
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 480);

    auto image = rt->readPixels();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 400);
    ASSERT_EQ(image->height, 600);
    const auto* corner = image->pixel(399, 0);  // top row first
    EXPECT_EQ(corner[1], 255);
    EXPECT_EQ(corner[0], 0);
    const auto* far = image->pixel(0, 599);
    EXPECT_EQ(far[0], 255) << "the clear colour reaches the far corner";

    ASSERT_TRUE(rt->saveToFile(temp.file("rt.png")));
    auto saved = engine::Image::loadPNG(temp.file("rt.png"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->pixel(399, 0)[1], 255);
}

TEST_F(RenderTextureTest, ItsSpriteShowsTheTextureUpright) {
    auto rt = engine::RenderTexture::create(320, 480);
    ASSERT_TRUE(rt);
    auto top = engine::LayerColor::create({0, 0, 255, 255}, {320, 240});
    // Covers y 240 to 480, the upper half. An upside-down texture would show blue at row 470
    // instead of row 10.
    top->setPosition({0, 240});
    rt->beginWithClear({1, 1, 0, 1});
    rt->visitNode(*top);
    rt->end();
    auto scene = engine::Scene::create();
    scene->addChild(rt);
    director().runWithScene(scene);
    host->step();
    const auto shot = host->readPixels();
    EXPECT_EQ(shot.pixel(160, 10)[2], 255) << "blue half on top";
    EXPECT_EQ(shot.pixel(160, 470)[0], 255) << "yellow half below";
}

TEST_F(RenderTextureTest, BlendFunctionsChangeHowASpriteCombines) {
    engine::Image white;
    white.width = white.height = 1;
    white.pixels = {100, 100, 100, 255};
    auto texture = director().textureCache().addImage("grey", white);
    struct Case {
        engine::BlendFunc blend;
        int expectedRed;
    };
    // Red is 100 in the sprite and 255 in the background. Adding gives 355, which clamps to 255;
    // with opaque alpha the premultiplied case gives 100 + 255 * (1 - 1) = 100.
    const Case cases[] = {
        {engine::BlendFunc::premultiplied(), 100},  // covers the red background
        {{GL_ONE, GL_ONE}, 255},                    // adds: red saturates
        {{GL_ZERO, GL_SRC_COLOR}, 100},             // multiplies: 255 * 100/255
    };
    for (const auto& c : cases) {
        auto scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create({255, 0, 0, 255}));
        auto sprite = engine::Sprite::createWithTexture(texture);
        sprite->setScale(100);
        sprite->setPosition({160, 240});
        sprite->setBlendFunc(c.blend);
        scene->addChild(sprite);
        director().replaceScene(scene);
        host->step();
        EXPECT_NEAR(host->readPixels().pixel(160, 240)[0], c.expectedRed, 2);
    }
}

}  // namespace
