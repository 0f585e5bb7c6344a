#pragma once

#include "engine/gl/GL.h"

namespace engine {

// Saves the GL state a draw outside the engine's renderer may change, and puts it back when it
// ends: the framebuffer and viewport, the program, the active texture unit and the textures of
// the first two units, blending, the first three vertex attributes and the array buffer. The
// director's state cache is told to forget what it knew. One guard, for the engine's render
// textures and the game's direct draws alike.
class GLStateGuard {
public:
    GLStateGuard();
    ~GLStateGuard();
    GLStateGuard(const GLStateGuard&) = delete;
    GLStateGuard& operator=(const GLStateGuard&) = delete;

private:
    GLint framebuffer_ = 0;
    GLint viewport_[4] = {};
    GLint program_ = 0;
    GLint textureUnit_ = GL_TEXTURE0;
    GLint textures_[2] = {};
    GLboolean blend_ = GL_FALSE;
    GLint blendSrcRgb_ = GL_ONE, blendDstRgb_ = GL_ZERO;
    GLint blendSrcAlpha_ = GL_ONE, blendDstAlpha_ = GL_ZERO;
    GLint attribEnabled_[3] = {};
    GLint arrayBuffer_ = 0;
};

}  // namespace engine
