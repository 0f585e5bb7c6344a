#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/gl/GLProgram.h"
#include "engine/gl/Renderer.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/Texture2D.h"
#include "tests/support/GLTest.h"

namespace {

using engine::BlendFunc;
using engine::Mat4;

// The first texture seen through the second one's alpha, as the game's garment masks draw.
const char* kPairVertex = R"(#version 100
attribute vec4 a_position;
attribute vec2 a_texCoord1;
attribute vec2 a_texCoord2;
uniform mat4 u_MVPMatrix;
varying vec2 v_texCoord1;
varying vec2 v_texCoord2;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_texCoord1 = a_texCoord1;
    v_texCoord2 = a_texCoord2;
}
)";
const char* kPairFragment = R"(#version 100
precision mediump float;
varying vec2 v_texCoord1;
varying vec2 v_texCoord2;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
void main() {
    gl_FragColor = texture2D(u_texture1, v_texCoord1) * texture2D(u_texture2, v_texCoord2).a;
}
)";

class RendererTest : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        host->makeCurrent();
        for (auto* program : {&programA, &programB}) {
            *program = engine::GLProgram::create(
                "pair", kPairVertex, kPairFragment,
                {{"a_position", 0}, {"a_texCoord1", 1}, {"a_texCoord2", 2}});
            ASSERT_TRUE(*program);
        }
        director().glState().invalidate();
        for (auto* texture : {&red, &green, &blue}) {
            const std::uint8_t r = texture == &red ? 255 : 0, g = texture == &green ? 255 : 0,
                               b = texture == &blue ? 255 : 0;
            engine::Image image;
            image.width = image.height = 4;
            for (int i = 0; i < 16; ++i) image.pixels.insert(image.pixels.end(), {r, g, b, 255});
            *texture = engine::Texture2D::fromImage(image, director().glState());
        }
        director().runWithScene(engine::Scene::create());
        host->step();
    }

    // A quad of points (x, y, w, h) in the window.
    static void rect(float x, float y, float w, float h, engine::V2F_C4B_T2F out[4],
                     engine::Color4B colour = {255, 255, 255, 255}) {
        out[0] = {{x, y}, colour, 0, 1};
        out[1] = {{x + w, y}, colour, 1, 1};
        out[2] = {{x, y + h}, colour, 0, 0};
        out[3] = {{x + w, y + h}, colour, 1, 0};
    }
    static void pairRect(float x, float y, float w, float h, engine::V2F_T2F_T2F out[4]) {
        out[0] = {{x, y}, 0, 1, 0, 1};
        out[1] = {{x + w, y}, 1, 1, 1, 1};
        out[2] = {{x, y + h}, 0, 0, 0, 0};
        out[3] = {{x + w, y + h}, 1, 0, 1, 0};
    }

    std::shared_ptr<engine::GLProgram> programA, programB;
    std::shared_ptr<engine::Texture2D> red, green, blue;
};

TEST_F(RendererTest, QuadsSharingProgramTexturesAndBlendGoInOneDrawCall) {
    // Each quad: a program (A, B, or none for a sprite), two textures, additive or not.
    struct Quad {
        char program;
        char texture1, texture2;
        bool additive;
    };
    struct Case {
        const char* name;
        std::vector<Quad> quads;
        unsigned drawCalls;
    };
    const Case cases[] = {
        {"sprites of one texture", {{0, 'r', 0, false}, {0, 'r', 0, false}}, 1},
        {"sprites of two textures", {{0, 'r', 0, false}, {0, 'g', 0, false}}, 2},
        {"masked quads alike", {{'A', 'r', 'g', false}, {'A', 'r', 'g', false}}, 1},
        {"another mask", {{'A', 'r', 'g', false}, {'A', 'r', 'b', false}}, 2},
        {"another pattern", {{'A', 'r', 'g', false}, {'A', 'b', 'g', false}}, 2},
        {"another program", {{'A', 'r', 'g', false}, {'B', 'r', 'g', false}}, 2},
        {"another blend", {{'A', 'r', 'g', false}, {'A', 'r', 'g', true}}, 2},
        {"a sprite between masked quads",
         {{'A', 'r', 'g', false}, {0, 'r', 0, false}, {'A', 'r', 'g', false}},
         3},
    };
    auto texture = [&](char name) {
        return name == 'r' ? red.get() : name == 'g' ? green.get() : blue.get();
    };
    auto& renderer = director().renderer();
    for (const Case& c : cases) {
        renderer.resetStats();
        float x = 0;
        for (const Quad& q : c.quads) {
            const BlendFunc blend = q.additive ? BlendFunc{GL_ONE, GL_ONE} : BlendFunc();
            if (q.program) {
                engine::V2F_T2F_T2F v[4];
                pairRect(x, 0, 10, 10, v);
                renderer.drawQuad(Mat4(), v, q.program == 'A' ? programA : programB,
                                  *texture(q.texture1), *texture(q.texture2), blend);
            } else {
                engine::V2F_C4B_T2F v[4];
                rect(x, 0, 10, 10, v);
                renderer.drawQuad(Mat4(), v, texture(q.texture1), blend);
            }
            x += 10;
        }
        renderer.flush();
        EXPECT_EQ(renderer.drawCalls(), c.drawCalls) << c.name;
        EXPECT_EQ(renderer.quadsDrawn(), c.quads.size()) << c.name;
    }
}

TEST_F(RendererTest, MaskedQuadsShowTheFirstTextureThroughTheSecondsAlpha) {
    engine::Image half;
    half.width = 2;
    half.height = 1;
    half.pixels = {255, 255, 255, 255, 255, 255, 255, 0};  // opaque left, clear right
    auto mask = engine::Texture2D::fromImage(half, director().glState());
    auto& renderer = director().renderer();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    engine::V2F_T2F_T2F v[4];
    pairRect(0, 0, 320, 480, v);
    // Mask coordinates over the texel centres only: a clean left and right half.
    for (auto& corner : v) corner.u2 = corner.u2 == 0 ? 0.25f : 0.75f;
    renderer.drawQuad(Mat4(), v, programA, *green, *mask);
    renderer.flush();
    const auto shot = host->readPixels();
    const auto* left = shot.pixel(0, 240);  // over the opaque texel's centre
    const auto* right = shot.pixel(319, 240);
    EXPECT_EQ(left[1], 255);
    EXPECT_NEAR(left[3], 255, 2);
    EXPECT_NEAR(right[3], 0, 2) << "the mask's clear half lets nothing through";
}

TEST_F(RendererTest, AnOpaqueQuadOverTheWholeTargetHidesWhatWasQueuedBeforeIt) {
    struct Case {
        const char* name;
        // The last quad: a full-window one unless said, drawn opaque unless said.
        float x, y, w, h, turn;
        bool opaque;
        unsigned drawCalls;
        bool redShowsAtCorner;
    };
    const Case cases[] = {
        {"opaque over all", 0, 0, 320, 480, 0, true, 1, false},
        {"opaque and larger than the window", -40, -40, 400, 560, 0, true, 1, false},
        {"opaque over part", 20, 20, 280, 440, 0, true, 2, true},
        {"blended over all", 0, 0, 320, 480, 0, false, 2, false},
        {"opaque over all but turned", -400, -400, 1120, 1280, 30, true, 2, false},
    };
    auto& renderer = director().renderer();
    for (const Case& c : cases) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer.resetStats();
        engine::V2F_C4B_T2F v[4];
        rect(0, 0, 320, 480, v);
        renderer.drawQuad(Mat4(), v, red.get());
        rect(c.x, c.y, c.w, c.h, v);
        const Mat4 place =
            Mat4::translation(160, 240) * Mat4::rotationZ(c.turn) * Mat4::translation(-160, -240);
        renderer.drawQuad(place, v, green.get(),
                          c.opaque ? BlendFunc::opaque() : BlendFunc::premultiplied());
        renderer.flush();
        EXPECT_EQ(renderer.drawCalls(), c.drawCalls) << c.name;
        const auto shot = host->readPixels();
        EXPECT_EQ(shot.pixel(160, 240)[1], 255) << c.name << ": green in the middle";
        EXPECT_EQ(shot.pixel(2, 2)[0], c.redShowsAtCorner ? 255 : 0) << c.name;
    }
}

TEST_F(RendererTest, OpaqueArtAndSolidColourDrawAsTheyDidBlended) {
    // The same scene, its background and veil drawn blended and then unblended: the pixels
    // match, and the covered colour layer under the background is never drawn.
    engine::Image picture;
    picture.width = 8;
    picture.height = 8;
    for (int i = 0; i < 64; ++i) {
        picture.pixels.insert(picture.pixels.end(),
                              {std::uint8_t(i * 4), std::uint8_t(255 - i * 3), 90, 255});
    }
    auto texture = engine::Texture2D::fromImage(picture, director().glState());
    auto draw = [&](bool opaque) {
        auto scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create({10, 20, 30, 255}));
        auto background = engine::Sprite::createWithTexture(texture);
        background->setScale(70);
        background->setPosition({160, 240});
        background->setOpaque(opaque);
        scene->addChild(background);
        auto veil = engine::LayerColor::create({0, 0, 0, 120});
        scene->addChild(veil);
        director().replaceScene(scene);
        host->step();
        return std::pair{host->readPixels(), director().renderer().drawCalls()};
    };
    const auto [blended, blendedCalls] = draw(false);
    const auto [unblended, unblendedCalls] = draw(true);
    EXPECT_EQ(blended.pixels, unblended.pixels);
    EXPECT_EQ(blendedCalls, 3u);
    EXPECT_EQ(unblendedCalls, 2u) << "the colour layer under the background is not drawn";
}

}  // namespace
