/*
 * Checks how quads are batched, culled and sampled by looking at draw-call counts, pixels and
 * texture filters. Quads are queued through drawQuad(), and flush() sends them to GL, so counts
 * and pixels are read after it; scene tests go through host->step() instead. The first fixture
 * supplies two equal programs and three plain textures. The second adds a checkerboard whose
 * texels have just two red levels, so any other level gives away smooth sampling.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/gl/GLProgram.h"
#include "engine/gl/Renderer.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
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
// All four channels of the first texture are scaled by the mask's alpha, so premultiplied colour
// stays premultiplied.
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
        // Both programs are built from the same source, so when A and B land in separate draw
        // calls it is the program object that differs and not the shader.
        for (auto* program : {&programA, &programB}) {
            *program = engine::GLProgram::create(
                "pair", kPairVertex, kPairFragment,
                {{"a_position", 0}, {"a_texCoord1", 1}, {"a_texCoord2", 2}});
            ASSERT_TRUE(*program);
        }
        director().glState().invalidate();
        for (auto* texture : {&red, &green, &blue}) {
            // One channel per texture is full and the others are 0, so a single channel of a pixel
            // tells which texture was drawn there.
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
        // Corners run bottom left, bottom right, top left, top right. With y up and an image's
        // first row at v = 0, the bottom corners take v = 1 so that the picture stands upright.
        out[0] = {{x, y}, colour, 0, 1};
        out[1] = {{x + w, y}, colour, 1, 1};
        out[2] = {{x, y + h}, colour, 0, 0};
        out[3] = {{x + w, y + h}, colour, 1, 0};
    }
    // The same corner order as rect(), with both textures laid over the whole quad.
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
        // 0 picks the one-texture drawQuad(), which leaves texture2 unread.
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
        // The renderer is shared by all the cases, so its counts start again for each one.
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
            // The quads stand side by side without overlapping, so the count depends on program,
            // textures and blending alone.
            x += 10;
        }
        // The last batch is still queued until this call; the counts below need it drawn.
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
    // The red quad fills the window first, so one draw call means it was dropped and two mean it
    // was kept. The turned quad reaches at least 560 points from the window's centre to each side,
    // while the window's corners are about 288 away, so it does cover everything; it still counts
    // as two because it is not upright.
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
        // Turns about the window's centre: the centre is moved to the origin, turned there and
        // moved back. With a turn of 0 the quad stays where rect() put it.
        const Mat4 place =
            Mat4::translation(160, 240) * Mat4::rotationZ(c.turn) * Mat4::translation(-160, -240);
        renderer.drawQuad(place, v, green.get(),
                          c.opaque ? BlendFunc::opaque() : BlendFunc::premultiplied());
        renderer.flush();
        // For a blended quad over all, the count is the telling check: green's alpha is 255, so
        // the pixels look the same as for an opaque one.
        EXPECT_EQ(renderer.drawCalls(), c.drawCalls) << c.name;
        const auto shot = host->readPixels();
        EXPECT_EQ(shot.pixel(160, 240)[1], 255) << c.name << ": green in the middle";
        // Point (2, 2) lies outside the partial quad, which starts at 20, so red survives there in
        // that case.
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
        // With i up to 63 the channels stay in range, 252 at most for red and 66 at least for
        // green. Alpha is 255 throughout, which is what lets blended and unblended drawing match.
        picture.pixels.insert(picture.pixels.end(),
                              {std::uint8_t(i * 4), std::uint8_t(255 - i * 3), 90, 255});
    }
    auto texture = engine::Texture2D::fromImage(picture, director().glState());
    auto draw = [&](bool opaque) {
        auto scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create({10, 20, 30, 255}));
        auto background = engine::Sprite::createWithTexture(texture);
        // 8 texels times 70 is 560 points; centred on (160, 240) the sprite spans -120 to 440 by
        // -40 to 520 and covers the 320 by 480 window.
        background->setScale(70);
        background->setPosition({160, 240});
        background->setOpaque(opaque);
        scene->addChild(background);
        // Half clear and drawn over the background, so it has to be blended in both runs and
        // cannot hide what is below it.
        auto veil = engine::LayerColor::create({0, 0, 0, 120});
        scene->addChild(veil);
        director().replaceScene(scene);
        host->step();
        return std::pair{host->readPixels(), director().renderer().drawCalls()};
    };
    const auto [blended, blendedCalls] = draw(false);
    const auto [unblended, unblendedCalls] = draw(true);
    EXPECT_EQ(blended.pixels, unblended.pixels);
    // The colour layer, the background and the veil, one call each.
    EXPECT_EQ(blendedCalls, 3u);
    EXPECT_EQ(unblendedCalls, 2u) << "the colour layer under the background is not drawn";
}

// Sprites drawn texel for pixel on the screen are sampled nearest, which shows the very texels;
// any other placement keeps smooth sampling.
class SamplingTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        // A checker of dark and light texels: smooth sampling between texels gives greys.
        engine::Image image;
        image.width = image.height = 8;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Red and blue alternate between 40 and 200, while green is x * 30 and so names
                // the column, up to 210 in the last one.
                const std::uint8_t v = (x + y) % 2 ? 200 : 40;
                image.pixels.insert(image.pixels.end(), {v, std::uint8_t(x * 30), v, 255});
            }
        }
        checker = engine::Texture2D::fromImage(image, director().glState());
        ASSERT_TRUE(checker);
        // Every frame drawn whole: each draws the sprites it shows.
        director().setTracksDamage(false);
    }

    std::shared_ptr<engine::Sprite> placed(const std::shared_ptr<engine::Texture2D>& texture,
                                           engine::Vec2 centre, float scale, float degrees) {
        auto sprite = engine::Sprite::createWithTexture(texture);
        sprite->setPosition(centre);
        sprite->setScale(scale);
        sprite->setRotation(degrees);
        return sprite;
    }

    // Whether any pixel of the window's box [x0, x1) x [y0, y1) (points, y up) is red-and-blue
    // other than the checker's two levels: a sample taken between texels.
    static bool hasInBetween(const engine::Image& window, int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                // Image rows run from the top and y runs from the bottom: in a window 480 high, y
                // = 96 is row 383.
                const int row = window.height - 1 - y;
                const std::uint8_t r = window.pixels[(std::size_t(row) * window.width + x) * 4];
                // Red of 0 is let through as well, because the box also takes in bare background
                // around the sprite.
                if (r != 40 && r != 200 && r != 0) return true;
            }
        }
        return false;
    }

    GLint minFilter(const engine::Texture2D& texture) {
        // GL answers for the texture bound at the time, so this one has to be bound before the
        // query.
        director().glState().bindTexture2D(0, texture.name());
        GLint filter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        return filter;
    }

    std::shared_ptr<engine::Texture2D> checker;
};

TEST_F(SamplingTest, OnlyTexelForPixelPlacementsAreSampledNearest) {
    struct Case {
        const char* name;
        engine::Vec2 centre;
        float scale, degrees;
        bool crisp;
        bool nearest;
    };
    // The sprite is 8 texels wide, so at scale 1 a centre of 100 puts its edges at 96 and 104, on
    // whole pixels. At 100.5 they fall on 96.5 and 104.5, and every sample lies between two
    // texels. Quarter turns and mirroring keep texel centres on pixel centres; a tilt or another
    // scale does not.
    const Case cases[] = {
        {"upright on whole pixels", {100, 100}, 1, 0, false, true},
        {"turned a quarter", {100, 100}, 1, 90, false, true},
        {"turned half way", {100, 100}, 1, 180, false, true},
        {"mirrored", {100, 100}, -1, 0, false, true},
        {"half a pixel off", {100.5f, 100}, 1, 0, false, false},
        {"a hair off", {100, 100.01f}, 1, 0, false, false},
        {"doubled", {100, 100}, 2, 0, false, false},
        {"halved", {100, 100}, 0.5f, 0, false, false},
        {"tilted", {100, 100}, 1, 30, false, false},
        {"crisp and doubled", {100, 100}, 2, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The checker is shared by the cases and keeps this setting, so it is set both ways and
        // not just for the crisp case.
        if (c.crisp) {
            checker->setAliasTexParameters();
        } else {
            checker->setAntiAliasTexParameters();
        }
        auto scene = engine::Scene::create();
        scene->addChild(placed(checker, c.centre, c.scale, c.degrees));
        director().replaceScene(scene);
        host->step();
        EXPECT_EQ(minFilter(*checker), c.nearest ? GL_NEAREST : GL_LINEAR);
        const engine::Image window = host->readPixels();
        // The box has room for the doubled sprite too, which is 16 wide and spans 92 to 108.
        EXPECT_EQ(hasInBetween(window, 80, 80, 120, 120), !c.nearest);
        // Turned, mirrored and scaled placements put texels elsewhere, so the one-to-one
        // comparison fits the upright case alone.
        if (c.nearest && c.scale == 1 && c.degrees == 0) {
            // The very texels, top row first, on the pixels under the sprite.
            const engine::Image texels = testsupport::readTexture(*checker);
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    // Texel row 0 is the top of a sprite standing on y = 96, so it lands on y = 96
                    // + 7 = 103, and row 7 lands on 96.
                    const int row = window.height - 1 - (96 + 7 - y);
                    const auto at = (std::size_t(row) * window.width + 96 + x) * 4;
                    const auto from = (std::size_t(y) * 8 + x) * 4;
                    ASSERT_EQ(window.pixels[at], texels.pixels[from]) << x << "," << y;
                    ASSERT_EQ(window.pixels[at + 1], texels.pixels[from + 1]) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(SamplingTest, ATextureLeftNearestIsSmoothWhereverElseItIsDrawn) {
    // Draws one frame that leaves the checker's filter at nearest, the starting point the later
    // steps need. A failed ASSERT in here leaves the lambda and not the whole test.
    auto showAligned = [&] {
        auto scene = engine::Scene::create();
        scene->addChild(placed(checker, {40, 40}, 1, 0));
        director().replaceScene(scene);
        host->step();
        ASSERT_EQ(minFilter(*checker), GL_NEAREST);
    };
    // One frame draws the checker texel for pixel and doubled: two batches, two filters.
    auto scene = engine::Scene::create();
    scene->addChild(placed(checker, {40, 40}, 1, 0));
    scene->addChild(placed(checker, {100, 100}, 2, 0));
    director().replaceScene(scene);
    host->step();
    const engine::Image window = host->readPixels();
    // The aligned sprite spans 36 to 44 and the doubled one 92 to 108, so the two boxes look at
    // one sprite each.
    EXPECT_FALSE(hasInBetween(window, 30, 30, 50, 50));
    EXPECT_TRUE(hasInBetween(window, 80, 80, 120, 120));

    // Into a texture, doubled, after the screen left it nearest.
    showAligned();
    auto target = engine::RenderTexture::create(40, 40);
    ASSERT_TRUE(target);
    // 16 pixels wide around 20, so it spans 12 to 28 and fits inside the 40 by 40 target.
    auto doubled = placed(checker, {20, 20}, 2, 0);
    target->beginWithClear({0, 0, 0, 0});
    target->visitNode(*doubled);
    target->end();
    const auto drawn = target->readPixels();
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(hasInBetween(*drawn, 0, 0, 40, 40));

    // Through a two-texture program.
    showAligned();
    auto& renderer = director().renderer();
    engine::V2F_T2F_T2F pair[4];
    // 8 texels over 16 points is a doubling, so nearest sampling would be wrong here. This path
    // draws a raw quad and no sprite, and the filter is read back from GL instead of being judged
    // from pixels.
    pairRect(0, 0, 16, 16, pair);
    renderer.drawQuad(Mat4(), pair, programA, *checker, *green);
    renderer.flush();
    EXPECT_EQ(minFilter(*checker), GL_LINEAR);
}

}  // namespace
