#pragma once

#include <array>

#include "engine/gl/GL.h"

namespace engine {

// Remembers the program, texture bindings, blend function and enabled vertex attributes the
// engine last set, so draws skip redundant GL calls. Code that changes GL state behind the
// engine's back must call invalidate() afterwards.
class GLStateCache {
public:
    static constexpr int kMaxTextureUnits = 4;
    static constexpr int kMaxAttribs = 4;

    void useProgram(GLuint program);
    void bindTexture2D(int unit, GLuint texture);
    // Binds `texture` to `unit` and sets its minifying and magnifying filter. Filters are not
    // remembered: direct GL code sets them too, and GL skips a filter that is already set.
    void bindTexture2D(int unit, GLuint texture, GLenum filter);
    // (GL_ONE, GL_ZERO) turns blending off, as that is what it computes.
    void blendFunc(GLenum src, GLenum dst);
    // Enables exactly the attribute locations whose bit is set in `mask`.
    void enableVertexAttribs(unsigned mask);
    // Forgets what is known; the next call of each kind goes to GL.
    void invalidate();
    // A deleted texture must not be thought bound any more.
    void textureDeleted(GLuint texture);

private:
    GLuint program_ = 0;
    bool programKnown_ = false;
    std::array<GLuint, kMaxTextureUnits> textures_{};
    std::array<bool, kMaxTextureUnits> textureKnown_{};
    GLenum blendSrc_ = 0, blendDst_ = 0;
    bool blendKnown_ = false;
    unsigned attribs_ = 0;
    bool attribsKnown_ = false;
};

}  // namespace engine
