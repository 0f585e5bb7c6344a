/*
 * Gives the game a texture of fixed size to draw in, then copies it into the window's framebuffer,
 * scaled to a box with black around it. The constructor builds the texture, its framebuffer and
 * the copying program; a frame is drawn between bind() and present(). All of it, the destructor
 * included, needs the GL context to be current.
 */
#include "hosts/gtk/WindowScreen.h"

#include "engine/base/Geometry.h"
#include "engine/gl/DrawingDone.h"
#include "engine/gl/GL.h"
#include "engine/gl/GLStateGuard.h"
#include "hosts/common/WindowFit.h"
#include "platform/log/Log.h"

namespace hosts {

namespace {

// Fixed attribute slots, so that present() can set up its arrays without asking the program for
// locations.
constexpr GLuint kPosition = 0, kTexCoord = 1;

const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";

const char* const kFragmentShader = R"(
precision mediump float;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

// Returns 0 on failure, a name GL never gives to a shader, after logging the compiler's message
// and freeing the shader.
GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[512] = {};
        glGetShaderInfoLog(shader, sizeof text, nullptr, text);
        platform::logCritical("Host", "Window screen: a shader does not compile: %s", text);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint link() {
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    // Both shaders are compiled before either is checked, so one run logs the errors of both; the
    // one that did compile is freed here.
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Attribute locations take effect at the next link, so they have to be bound before it.
    glBindAttribLocation(program, kPosition, "a_position");
    glBindAttribLocation(program, kTexCoord, "a_texCoord");
    glLinkProgram(program);
    // The program keeps attached shaders alive; deleting them here means that they go when the
    // program does.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        platform::logCritical("Host", "Window screen: the program does not link");
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace

WindowScreen::WindowScreen(int width, int height) : width_(width), height_(height) {
    engine::GLStateGuard guard;
    glGenTextures(1, &texture_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The default minifying filter wants mipmaps. This texture has only level 0 and would count as
    // incomplete with it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Null data reserves the storage without filling it: the contents are undefined until
    // something is drawn.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer_);
    engine::bindFramebuffer(framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete_)
        platform::logWarning("Host", "Window screen: a framebuffer of %dx%d is incomplete", width,
                             height);
    program_ = link();
    // Complete means that the framebuffer can be drawn to and the program can show it.
    complete_ = complete_ && program_;
}

WindowScreen::~WindowScreen() {
    if (program_) glDeleteProgram(program_);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &texture_);
}

// Leaves the framebuffer and the viewport set for the drawing that follows; nothing is put back
// here.
void WindowScreen::bind() const {
    engine::bindFramebuffer(framebuffer_);
    glViewport(0, 0, width_, height_);
}

void WindowScreen::present(unsigned target, int width, int height) {
    {
        // Whatever the game's next draw outside a frame expects stays as it was.
        engine::GLStateGuard guard;
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        // A scissor box left by the game would cut off both the clear and the picture.
        glDisable(GL_SCISSOR_TEST);
        engine::bindFramebuffer(target);
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const fit::PixelBox box =
            fit::letterboxPixels(width, height, engine::Size(float(width_), float(height_)));
        // Without a program or with an empty box the window just stays black. The box counts y
        // from the top, so it is turned over for GL: in a window 801 high, a box 600 high at y 100
        // starts at row 801 - 100 - 600 = 101.
        if (program_ && box.width > 0 && box.height > 0) {
            // GL counts the viewport's rows from the bottom.
            glViewport(box.x, height - box.y - box.height, box.width, box.height);
            // The picture replaces the black beneath it; with blending on, its alpha could let the
            // black through.
            glDisable(GL_BLEND);
            glUseProgram(program_);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture_);
            glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);
            // With a buffer bound, the two array pointers below would be taken as offsets into it.
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            // Strip order: bottom left, bottom right, top left, top right. Texture row 0 goes to
            // the bottom, as GL drew it, so the picture needs no flip.
            static const GLfloat kCorners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
            static const GLfloat kTexCoords[] = {0, 0, 1, 0, 0, 1, 1, 1};
            glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, 0, kCorners);
            glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, 0, kTexCoords);
            glEnableVertexAttribArray(kPosition);
            glEnableVertexAttribArray(kTexCoord);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        if (scissor) glEnable(GL_SCISSOR_TEST);
    }
    // Bound again once the guard is gone, so the caller is left with the target whatever the guard
    // put back.
    engine::bindFramebuffer(target);
}

}  // namespace hosts
