/*
 * Draws textures of known colour into other textures through QKRenderUtils, reads the result back
 * and compares single pixels with values worked out by hand. Destinations mostly come from
 * createEmptyTextureWithSize, and the blank checks rely on its clearing, which has a test of its
 * own. GL state is global to the context, so two tests set unusual state first and check that the
 * helpers leave it as they found it. The main fixture builds the programs in SetUp; the first-use
 * fixture leaves that step out, so that it can watch the shader cache fill on demand.
 */
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/gl/RenderTarget.h"
#include "engine/gl/GLProgram.h"
#include "engine/nodes/Scene.h"
#include "engine/textures/Texture2D.h"
#include "game/render/QKRenderUtils.h"
#include "tests/support/GLTest.h"

namespace {

using game::QKRenderUtils;

// Every row a different grey, so rows can be told apart; image row 0 is texture row v = 0.
engine::Image rows(int w, int h) {
    engine::Image image;
    image.width = w;
    image.height = h;
    // Red is twice the row number, so a test can recover the row from one byte: row 99 gives 198.
    // The value fits a byte up to row 127 (254); row 128 would wrap to 0 and look like row 0.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            image.pixels.insert(image.pixels.end(),
                                {std::uint8_t(y * 2), std::uint8_t(255 - y * 2), 40, 255});
        }
    }
    return image;
}

class QKRenderUtilsTest : public testsupport::GLTest {
protected:
    // The context is made current before setupShaders because compiling programs needs one, and
    // the test bodies also issue raw GL calls on it.
    void SetUp() override {
        GLTest::SetUp();
        useBuiltBundle();
        director().runWithScene(engine::Scene::create());
        host->step();
        host->makeCurrent();
        QKRenderUtils::setupShaders();
    }
    // Goes through the same keyed lookup as the game does; an unknown key gives a null pointer,
    // which renderTexture accepts.
    std::shared_ptr<engine::GLProgram> program(const char* key) {
        return QKRenderUtils::shader(key);
    }
};

TEST_F(QKRenderUtilsTest, BuildsTheFivePrograms) {
    for (const char* key : {QKRenderUtils::kDefaultShader, QKRenderUtils::kDressingRoomMask,
                            QKRenderUtils::kDressingRoomSimple, QKRenderUtils::kMoveablePattern,
                            QKRenderUtils::kFlatDecorationShader}) {
        EXPECT_TRUE(program(key)) << key;
    }
}

TEST_F(QKRenderUtilsTest, CopiesFlipsAndTurnsAway) {
    auto source = engine::Texture2D::fromImage(rows(100, 100), director().glState());
    // Rectangles are x, y, width, height. The flipped case starts at v = 1 with height -1, so v
    // runs down to 0 and destination row 1 shows source row 98, red 196. In the turned case a quad
    // spinning about its own centre would still cover some of the checked rows; blank rows show
    // that it turns about the origin and leaves the texture.
    struct Case {
        const char* what;
        engine::Rect texCoords;
        engine::Rect vertices;
        float rotation;
        std::function<int(int)> sourceRowOf;  // -1: the destination stays blank
    };
    const Case cases[] = {
        {"copy", {0, 0, 1, 1}, {0, 0, 100, 100}, 0, [](int y) { return y; }},
        {"flipped", {0, 1, 1, -1}, {0, 0, 100, 100}, 0, [](int y) { return 99 - y; }},
        {"turned out of the destination", {0, 0, 1, 1}, {0, 0, 50, 50}, 90, [](int) { return -1; }},
    };
    for (const Case& c : cases) {
        // A fresh transparent destination for each case: pixels left by an earlier case would hide
        // a draw that missed.
        auto destination = QKRenderUtils::createEmptyTextureWithSize({100, 100});
        // The source is opaque, so this blend replaces the destination completely and the red
        // values can be compared exactly.
        QKRenderUtils::renderTexture(*source, *destination, c.texCoords, c.vertices, c.rotation,
                                     program(QKRenderUtils::kDefaultShader), GL_SRC_ALPHA,
                                     GL_ONE_MINUS_SRC_ALPHA);
        const auto out = testsupport::readTexture(*destination);
        // The outer two rows at each end catch a result shifted by one row. Red does not depend on
        // x, so one column is enough.
        for (int y : {0, 1, 50, 98, 99}) {
            const int row = c.sourceRowOf(y);
            const auto* p = out.pixel(37, y);
            if (row < 0) {
                EXPECT_EQ(p[3], 0) << c.what << " row " << y;
            } else {
                EXPECT_EQ(p[0], row * 2) << c.what << " row " << y;
                EXPECT_EQ(p[3], 255) << c.what << " row " << y;
            }
        }
    }
}

// Drawing into a texture needs a viewport of the texture's size. With one left at the window's
// size, the far strips would stay transparent, and alpha 255 at each point rules that out.
TEST_F(QKRenderUtilsTest, ADestinationLargerThanTheWindowIsFilledEverywhere) {
    engine::Image white;
    white.width = white.height = 4;
    white.pixels.assign(4 * 4 * 4, 255);
    auto source = engine::Texture2D::fromImage(white, director().glState());
    auto destination = QKRenderUtils::createEmptyTextureWithSize({400, 600});
    // An assertion that stops the test, because the points read below would lie outside a smaller
    // image.
    ASSERT_EQ(destination->pixelsWide(), 400);
    QKRenderUtils::renderTexture(*source, *destination, {0, 0, 1, 1}, {0, 0, 400, 600}, 0,
                                 program(QKRenderUtils::kDefaultShader), GL_SRC_ALPHA,
                                 GL_ONE_MINUS_SRC_ALPHA);
    const auto out = testsupport::readTexture(*destination);
    // Besides the corners, (350, 10) is far out in x only and (10, 590) in y only, so a failure
    // tells which dimension was cut short.
    for (auto [x, y] : {std::pair{0, 0}, {319, 479}, {399, 599}, {350, 10}, {10, 590}}) {
        EXPECT_EQ(out.pixel(x, y)[3], 255) << x << "," << y;
    }
}

TEST_F(QKRenderUtilsTest, EachStampingProgramBlendsAsItsUsesExpect) {
    // A half-transparent red source over an opaque blue destination.
    engine::Image half;
    half.width = half.height = 2;
    for (int i = 0; i < 4; ++i) half.pixels.insert(half.pixels.end(), {255, 0, 0, 128});
    auto source = engine::Texture2D::fromImage(half, director().glState());
    engine::Image blue;
    blue.width = blue.height = 10;
    for (int i = 0; i < 100; ++i) blue.pixels.insert(blue.pixels.end(), {0, 0, 255, 255});

    // Worked through for the first case: source alpha is 128/255, about 0.502. Red is 128 * 0.502
    // = 64, blue 255 * 0.498 = 127, and alpha 128 * 0.502 + 255 * 0.498 = 191. With GL_ONE as the
    // source factor the premultiplied colour is added whole, so red stays 128 and alpha comes to
    // 128 + 127 = 255.
    struct Case {
        const char* program;
        GLenum src, dst;
        std::array<int, 4> expected;  // the destination pixel afterwards, as stored
    };
    // Textures hold premultiplied colour: the source texel is (128, 0, 0, 128).
    const Case cases[] = {
        {QKRenderUtils::kDefaultShader, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, {64, 0, 127, 191}},
        {QKRenderUtils::kDefaultShader, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, {0, 0, 127, 127}},
        {QKRenderUtils::kDefaultShader, GL_DST_ALPHA, GL_ZERO, {128, 0, 0, 128}},
        {QKRenderUtils::kMoveablePattern, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, {64, 0, 127, 191}},
        {QKRenderUtils::kFlatDecorationShader, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, {128, 0, 127, 255}},
        {QKRenderUtils::kDressingRoomSimple,
         GL_SRC_ALPHA,
         GL_ONE_MINUS_SRC_ALPHA,
         {64, 0, 127, 191}},
    };
    for (const Case& c : cases) {
        // Blending reads the destination, so each case must start from untouched blue.
        auto destination = engine::Texture2D::fromImage(blue, director().glState());
        QKRenderUtils::renderTexture(*source, *destination, {0, 0, 1, 1}, {0, 0, 10, 10}, 0,
                                     program(c.program), c.src, c.dst);
        const auto out = testsupport::readTexture(*destination);
        const auto* p = out.pixel(5, 5);
        for (int i = 0; i < 4; ++i) {
            // The margin of 2 absorbs the rounding to 8 bits when the colour is premultiplied and
            // again when it is blended.
            EXPECT_NEAR(p[i], c.expected[i], 2) << c.program << " channel " << i;
        }
    }
}

// Made in the middle of a frame's drawing, with another framebuffer bound and a scissor box on:
// transparent everywhere, and the drawing goes on where it was.
TEST_F(QKRenderUtilsTest, AnEmptyTextureIsClearEverywhereWhateverStateItIsMadeIn) {
    auto other = QKRenderUtils::createEmptyTextureWithSize({8, 8});
    ASSERT_TRUE(other);
    auto otherTarget = engine::RenderTarget::create(*other);
    ASSERT_TRUE(otherTarget);
    otherTarget->bind();
    GLint drawingInto = 0;
    // The framebuffer's name is asked of GL, to be compared with the binding after the texture has
    // been made.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &drawingInto);
    glViewport(1, 2, 3, 4);
    // Each setting would spoil a careless clear: the scissor box would limit it to 2 x 2 pixels,
    // and the white clear colour would fill the texture with 255.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 2, 2);
    glClearColor(1, 1, 1, 1);

    auto texture = QKRenderUtils::createEmptyTextureWithSize({300, 200});
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->pixelsWide(), 300);
    EXPECT_EQ(texture->pixelsHigh(), 200);
    GLint binding = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    EXPECT_EQ(binding, drawingInto);
    GLint viewport[4];
    // Viewport and scissor are sampled before the readback below, so nothing readPixels does to GL
    // state can affect the verdict on the helper.
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    glDisable(GL_SCISSOR_TEST);

    const engine::Image pixels = engine::RenderTarget::create(*texture)->readPixels();
    std::size_t lit = 0;
    // Counts the non-zero bytes, so a failure prints one number instead of up to 240000 messages
    // (300 * 200 * 4).
    for (const std::uint8_t byte : pixels.pixels) lit += byte != 0;
    EXPECT_EQ(lit, 0u);
    EXPECT_EQ(viewport[2], 3);
    EXPECT_EQ(viewport[3], 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST_F(QKRenderUtilsTest, EveryHelperPutsBackTheStateItFound) {
    auto source = QKRenderUtils::createEmptyTextureWithSize({10, 10});
    auto destination = QKRenderUtils::createEmptyTextureWithSize({600, 600});
    // The state set up here differs from GL's defaults: an own framebuffer, unit 1 instead of 0,
    // GL_SRC_ALPHA and GL_ONE instead of GL_ONE and GL_ZERO. A helper that reset to defaults
    // instead of restoring would therefore be caught.
    GLuint fbo = 0, texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // No pixel data is passed: the texture only gives the framebuffer a colour attachment, and its
    // contents are never read.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    auto someProgram = director().shaderCache().program(engine::ShaderCache::kPositionColor);
    glUseProgram(someProgram->id());
    glActiveTexture(GL_TEXTURE1);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glViewport(1, 2, 3, 4);

    // Queries GL itself after each helper. The state is not set up again between calls, so every
    // later check also depends on the earlier helpers having restored it.
    auto check = [&](const char* after) {
        GLint value = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &value);
        EXPECT_EQ(GLuint(value), fbo) << after;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
        EXPECT_EQ(value, GL_TEXTURE1) << after;
        glGetIntegerv(GL_CURRENT_PROGRAM, &value);
        EXPECT_EQ(GLuint(value), someProgram->id()) << after;
        glGetIntegerv(GL_BLEND_SRC_RGB, &value);
        EXPECT_EQ(value, GL_SRC_ALPHA) << after;
        glGetIntegerv(GL_BLEND_DST_RGB, &value);
        EXPECT_EQ(value, GL_ONE) << after;
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], 3) << after;
    };

    QKRenderUtils::renderTexture(*source, *destination, {0, 0, 1, 1}, {0, 0, 10, 10}, 0,
                                 program(QKRenderUtils::kDefaultShader), GL_ONE, GL_ZERO);
    check("renderTexture");
    // The manual form of what renderTexture does in one call: prepare changes the state, the
    // caller binds its textures to units, and restoreState ends the sequence. The check only holds
    // after that last call.
    QKRenderUtils::prepareForRenderWithShader(program(QKRenderUtils::kDressingRoomMask), GL_ONE,
                                              GL_ONE_MINUS_SRC_ALPHA);
    QKRenderUtils::bindTexture(source->name(), 0);
    QKRenderUtils::bindTexture(destination->name(), 1);
    QKRenderUtils::restoreState();
    check("prepare, bind, restore");
    // A missing program draws nothing and still puts everything back.
    QKRenderUtils::renderTexture(*source, *destination, {0, 0, 1, 1}, {0, 0, 10, 10}, 0, nullptr,
                                 GL_ONE, GL_ZERO);
    check("renderTexture without a program");

    // These names were generated by hand and no object owns them, so the test deletes them,
    // unbinding the framebuffer first.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &texture);
}

class QKRenderUtilsRetinaTest : public testsupport::GLTest {
protected:
    // Two pixels to a point, so that a fractional size in points gives a pixel size that has to be
    // rounded. The lookup is dereferenced directly and must find the profile.
    platform::DeviceProfile profile() const override {
        return *platform::DeviceProfile::named("phone", 2);
    }
};

// 10.6 points are 21.2 pixels, cut to 21. Dropping the fraction before scaling would give 20, and
// rounding up would give 22.
TEST_F(QKRenderUtilsRetinaTest, EmptyTexturesRoundTheirPixelSizeDown) {
    auto texture = QKRenderUtils::createEmptyTextureWithSize({10.6f, 10.6f});
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->pixelsWide(), 21);
    EXPECT_EQ(texture->pixelsHigh(), 21);
}

}  // namespace

// The launch sets no programs up: each is built when something first draws with it.
class QKRenderUtilsFirstUseTest : public testsupport::GLTest {};

TEST_F(QKRenderUtilsFirstUseTest, EachProgramIsBuiltWhenFirstAskedFor) {
    useBuiltBundle();
    host->makeCurrent();
    // The cache is queried directly because asking through shader() would build the program. If it
    // were already there, the rest would prove nothing, hence the assertion.
    ASSERT_FALSE(director().shaderCache().has(QKRenderUtils::kDressingRoomMask));
    const auto mask = QKRenderUtils::shader(QKRenderUtils::kDressingRoomMask);
    EXPECT_TRUE(mask);
    // Equal pointers mean that the second request was served from the cache.
    EXPECT_EQ(QKRenderUtils::shader(QKRenderUtils::kDressingRoomMask), mask) << "built once";
    EXPECT_FALSE(director().shaderCache().has(QKRenderUtils::kMoveablePattern))
        << "not built before it is needed";
    EXPECT_TRUE(QKRenderUtils::shader(QKRenderUtils::kMoveablePattern));
    EXPECT_TRUE(director().shaderCache().has(QKRenderUtils::kMoveablePattern));
    EXPECT_FALSE(QKRenderUtils::shader("NoSuchProgram"));
}
