/*
 * Checks drawing straight into a texture with raw GL calls. One test sets GL state to known
 * values, lets a scope holding a GLStateGuard and a bound RenderTarget disturb it, and queries GL
 * after the scope has closed. The other clears a small target in two colours and reads it back to
 * prove its size and which way up the rows come. Both need the host's context to be current, which
 * the fixture sees to.
 */
#include "engine/gl/RenderTarget.h"

#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/gl/GLStateGuard.h"
#include "engine/textures/Texture2D.h"
#include "tests/support/GLTest.h"

namespace {

class RenderTargetTest : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        host->makeCurrent();
    }

    GLint integer(GLenum what) {
        GLint value = 0;
        glGetIntegerv(what, &value);
        return value;
    }
};

// Everything a direct draw changes comes back as it was, whatever it was.
TEST_F(RenderTargetTest, TheGuardPutsBackTheStateItFound) {
    auto first = director().textureCache().addImage("a", engine::Image{1, 1, {1, 2, 3, 4}});
    auto second = director().textureCache().addImage("b", engine::Image{1, 1, {5, 6, 7, 8}});
    ASSERT_TRUE(first && second);
    // The two rows hold opposite values for blending, the active unit and attribute 1, and swap
    // which unit has a texture, so a guard that merely reset to fixed defaults would fail one of
    // them.
    const struct {
        bool blend;
        GLenum src, dst;
        GLuint unit0, unit1;
        GLenum activeUnit;
        bool attrib1;
    } cases[] = {
        {true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, first->name(), 0, GL_TEXTURE0, true},
        {false, GL_SRC_ALPHA, GL_ZERO, 0, second->name(), GL_TEXTURE1, false},
    };
    for (const auto& c : cases) {
        // Read rather than assumed to be 0, since the window's own framebuffer may have another
        // name.
        const GLint framebuffer = integer(GL_FRAMEBUFFER_BINDING);
        glViewport(3, 4, 50, 60);
        c.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        glBlendFunc(c.src, c.dst);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, c.unit1);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, c.unit0);
        // Set last, because binding to the two units above moves the active unit.
        glActiveTexture(c.activeUnit);
        c.attrib1 ? glEnableVertexAttribArray(1) : glDisableVertexAttribArray(1);
        glUseProgram(0);
        {
            engine::GLStateGuard guard;
            // Declared after the guard, so it is destroyed first and the guard restores the state
            // once the target is gone.
            auto target = engine::RenderTarget::create(*second);
            ASSERT_TRUE(target);
            target->bind();
            glViewport(0, 0, 1, 1);
            // Each setting is turned to the opposite of the case's value, so a restore that did
            // nothing would show.
            c.blend ? glDisable(GL_BLEND) : glEnable(GL_BLEND);
            glBlendFunc(GL_DST_COLOR, GL_ONE);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, second->name());
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, first->name());
            c.attrib1 ? glDisableVertexAttribArray(1) : glEnableVertexAttribArray(1);
        }
        EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), framebuffer);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 3);
        EXPECT_EQ(viewport[3], 60);
        EXPECT_EQ(glIsEnabled(GL_BLEND), c.blend ? GL_TRUE : GL_FALSE);
        EXPECT_EQ(GLenum(integer(GL_BLEND_SRC_RGB)), c.src);
        EXPECT_EQ(GLenum(integer(GL_BLEND_DST_ALPHA)), c.dst);
        // Checked before the bindings, because reading those means switching units.
        EXPECT_EQ(GLenum(integer(GL_ACTIVE_TEXTURE)), c.activeUnit);
        glActiveTexture(GL_TEXTURE0);
        EXPECT_EQ(GLuint(integer(GL_TEXTURE_BINDING_2D)), c.unit0);
        glActiveTexture(GL_TEXTURE1);
        EXPECT_EQ(GLuint(integer(GL_TEXTURE_BINDING_2D)), c.unit1);
        GLint attrib = 0;
        glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &attrib);
        EXPECT_EQ(attrib != 0, c.attrib1);
    }
    // The loop leaves unit 1 active.
    glActiveTexture(GL_TEXTURE0);
}

TEST_F(RenderTargetTest, DrawsIntoTheWholeTextureAndReadsItBackUpright) {
    auto texture = engine::Texture2D::createEmpty(8, 4, director().glState());
    ASSERT_TRUE(texture);
    auto target = engine::RenderTarget::create(*texture);
    ASSERT_TRUE(target);
    engine::GLStateGuard guard;
    target->bind();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 8);
    EXPECT_EQ(viewport[3], 4);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The bottom row in GL is the last row read.
    glEnable(GL_SCISSOR_TEST);
    // Limits the second clear to GL row 0; with 4 rows that is row 3 of the image read back, and
    // rows 0 to 2 stay red.
    glScissor(0, 0, 8, 1);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    const engine::Image image = target->readPixels();
    ASSERT_EQ(image.width, 8);
    ASSERT_EQ(image.height, 4);
    // The last column of the top row is red, so the first clear reached the full width and the
    // rows are not upside down.
    EXPECT_EQ(image.pixel(7, 0)[0], 255);
    EXPECT_EQ(image.pixel(0, 3)[2], 255);
    EXPECT_TRUE(image.premultiplied);
}

}  // namespace
