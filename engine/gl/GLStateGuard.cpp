/*
 * Reads state from GL when constructed and writes it back when destroyed, so the guard's scope
 * encloses the foreign drawing. Each guard holds its own copy, so guards can be nested. The
 * element array buffer and the vertex attribute pointers are not among what it restores.
 */
#include "engine/gl/GLStateGuard.h"

#include "engine/Director.h"
#include "engine/gl/DrawingDone.h"

namespace engine {

GLStateGuard::GLStateGuard() {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer_);
    glGetIntegerv(GL_VIEWPORT, viewport_);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &textureUnit_);
    for (int unit = 0; unit < 2; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &textures_[unit]);
    }
    // Reading the bindings switched units; the code inside the guard starts with the unit it would
    // have had.
    glActiveTexture(GLenum(textureUnit_));
    blend_ = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb_);
    glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb_);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha_);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha_);
    for (GLuint i = 0; i < 3; ++i) {
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &attribEnabled_[i]);
    }
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer_);
}

GLStateGuard::~GLStateGuard() {
    // Goes through bindFramebuffer() so that drawing into another framebuffer is finished before
    // the switch.
    bindFramebuffer(GLuint(framebuffer_));
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glUseProgram(GLuint(program_));
    for (int unit = 1; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, GLuint(textures_[unit]));
    }
    glActiveTexture(GLenum(textureUnit_));
    if (blend_) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
    // Set even with blending off, and separately for colour and alpha, as the two may have had
    // different factors.
    glBlendFuncSeparate(GLenum(blendSrcRgb_), GLenum(blendDstRgb_), GLenum(blendSrcAlpha_),
                        GLenum(blendDstAlpha_));
    for (GLuint i = 0; i < 3; ++i) {
        if (attribEnabled_[i]) {
            glEnableVertexAttribArray(i);
        } else {
            glDisableVertexAttribArray(i);
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer_));
    // The calls above went past the state cache, whose records may now be wrong.
    if (auto* director = Director::current()) director->glState().invalidate();
}

}  // namespace engine
