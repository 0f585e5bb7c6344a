/*
 * Passes a state change on to GL only when it differs from the last one recorded. Each kind of
 * state has a "known" flag beside its value, since 0 is itself a valid program or texture to bind
 * and cannot mean "unknown". Functions that switch to another texture unit go back to unit 0
 * before they return, and binding to unit 0 with a filter relies on that.
 */
#include "engine/gl/GLStateCache.h"

namespace engine {

void GLStateCache::useProgram(GLuint program) {
    if (programKnown_ && program == program_) return;
    glUseProgram(program);
    program_ = program;
    programKnown_ = true;
}

void GLStateCache::bindTexture2D(int unit, GLuint texture) {
    if (unit < 0 || unit >= kMaxTextureUnits) return;
    if (textureKnown_[unit] && textures_[unit] == texture) return;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    textures_[unit] = texture;
    textureKnown_[unit] = true;
    if (unit != 0) glActiveTexture(GL_TEXTURE0);
}

void GLStateCache::bindTexture2D(int unit, GLuint texture, GLenum filter) {
    if (unit < 0 || unit >= kMaxTextureUnits) return;
    bindTexture2D(unit, texture);
    // The bind above may have returned early or gone back to unit 0, so the unit is chosen again
    // before its filters are set.
    if (unit != 0) glActiveTexture(GL_TEXTURE0 + unit);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(filter));
    if (unit != 0) glActiveTexture(GL_TEXTURE0);
}

void GLStateCache::blendFunc(GLenum src, GLenum dst) {
    if (blendKnown_ && src == blendSrc_ && dst == blendDst_) return;
    if (src == GL_ONE && dst == GL_ZERO) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(src, dst);
    }
    blendSrc_ = src;
    blendDst_ = dst;
    blendKnown_ = true;
}

void GLStateCache::enableVertexAttribs(unsigned mask) {
    for (int i = 0; i < kMaxAttribs; ++i) {
        const unsigned bit = 1u << i;
        const bool want = mask & bit;
        // While nothing is known no location is skipped, so GL and `attribs_` agree after the
        // loop.
        if (attribsKnown_ && want == bool(attribs_ & bit)) continue;
        if (want) {
            glEnableVertexAttribArray(i);
        } else {
            glDisableVertexAttribArray(i);
        }
    }
    attribs_ = mask;
    attribsKnown_ = true;
}

void GLStateCache::invalidate() {
    programKnown_ = false;
    textureKnown_.fill(false);
    blendKnown_ = false;
    attribsKnown_ = false;
}

void GLStateCache::textureDeleted(GLuint texture) {
    for (int i = 0; i < kMaxTextureUnits; ++i) {
        // GL may give a deleted texture's name to a new one, which would then pass for bound
        // already.
        if (textures_[i] == texture) textureKnown_[i] = false;
    }
}

}  // namespace engine
