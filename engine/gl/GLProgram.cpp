/*
 * Builds GL programs from source text and sets the uniforms the engine offers them. Both factories
 * end in create(), which hands out a program only once it has linked. Uniform locations are asked
 * of GL once per name and remembered with the program. The setters write to whichever program GL
 * has in use, so the caller has to make this one current first.
 */
#include "engine/gl/GLProgram.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/base/Random.h"
#include "platform/log/Log.h"

namespace engine {

namespace {

GLuint compile(const std::string& name, GLenum type, const std::string& source) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The length GL reports includes the terminator and is 0 when there is no log; the message is
    // then a single null character and prints as nothing.
    std::string message(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, message.data());
    platform::logCritical("Engine", "Failed to compile the %s shader of program %s: %s",
                          type == GL_VERTEX_SHADER ? "vertex" : "fragment", name.c_str(),
                          message.c_str());
    glDeleteShader(shader);
    return 0;
}

}  // namespace

std::shared_ptr<GLProgram> GLProgram::create(
    const std::string& name, const std::string& vertexSource, const std::string& fragmentSource,
    const std::vector<std::pair<std::string, GLuint>>& attributes) {
    GLuint vs = compile(name, GL_VERTEX_SHADER, vertexSource);
    // The fragment shader is compiled only after the vertex shader succeeded, so on failure the
    // vertex shader is the only one that can be left to delete.
    GLuint fs = vs ? compile(name, GL_FRAGMENT_SHADER, fragmentSource) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Bound locations take effect at the next link, so this has to come before glLinkProgram().
    for (const auto& [attribute, location] : attributes) {
        glBindAttribLocation(program, location, attribute.c_str());
    }
    glLinkProgram(program);
    // The shaders are still attached, so GL only marks them here and frees them together with the
    // program, whether the link worked or not.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string message(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, message.data());
        platform::logCritical("Engine", "Failed to link program %s: %s", name.c_str(),
                              message.c_str());
        glDeleteProgram(program);
        return nullptr;
    }
    // The constructor is private, which rules out std::make_shared.
    return std::shared_ptr<GLProgram>(new GLProgram(name, program));
}

namespace {

// Sorts the source line by line: "#version" and "#extension" lines, with or without leading
// blanks, go in front of the header, and the others follow it in their old order. Each line gets a
// newline back, including a last one that had none.
std::string withEngineHeader(const std::string& source, bool vertex) {
    std::string directives, body;
    std::size_t pos = 0;
    while (pos < source.size()) {
        std::size_t end = source.find('\n', pos);
        if (end == std::string::npos) end = source.size();
        const std::string line = source.substr(pos, end - pos);
        const auto first = line.find_first_not_of(" \t");
        const bool directive =
            first != std::string::npos &&
            (line.compare(first, 8, "#version") == 0 || line.compare(first, 10, "#extension") == 0);
        (directive ? directives : body) += line + "\n";
        pos = end + 1;
    }
    const char* header = vertex ? "precision highp float;\n" : "precision mediump float;\n";
    // "#line" restarts the numbering after the header, so that the compiler's messages do not
    // count the header's lines.
    return directives + header +
           "uniform mat4 u_PMatrix;\n"
           "uniform mat4 u_MVMatrix;\n"
           "uniform mat4 u_MVPMatrix;\n"
           "uniform vec4 u_Time;\n"
           "uniform vec4 u_SinTime;\n"
           "uniform vec4 u_CosTime;\n"
           "uniform vec4 u_Random01;\n"
           "#line 1\n" +
           body;
}

}  // namespace

std::shared_ptr<GLProgram> GLProgram::createWithEngineHeader(
    const std::string& name, const std::string& vertexSource, const std::string& fragmentSource,
    const std::vector<std::pair<std::string, GLuint>>& attributes) {
    return create(name, withEngineHeader(vertexSource, true),
                  withEngineHeader(fragmentSource, false), attributes);
}

void GLProgram::setUniformsForBuiltins(const Mat4& projection, const Mat4& modelView,
                                       double time) const {
    auto matrix = [this](const char* uniform, const Mat4& m) {
        const GLint location = uniformLocation(uniform);
        // A uniform the program does not declare, or that the linker dropped as unused, has
        // location -1 and is skipped.
        if (location >= 0) glUniformMatrix4fv(location, 1, GL_FALSE, m.m.data());
    };
    matrix("u_PMatrix", projection);
    matrix("u_MVMatrix", modelView);
    // The model view applies to a point first, then the projection.
    matrix("u_MVPMatrix", projection * modelView);
    const float t = static_cast<float>(time);
    auto vec4 = [this](const char* uniform, float a, float b, float c, float d) {
        const GLint location = uniformLocation(uniform);
        if (location >= 0) glUniform4f(location, a, b, c, d);
    };
    // The components are the same time at four speeds: at 20 seconds u_Time is (2, 20, 40, 80).
    vec4("u_Time", t / 10, t, t * 2, t * 4);
    vec4("u_SinTime", std::sin(t / 8), std::sin(t / 4), std::sin(t / 2), std::sin(t));
    vec4("u_CosTime", std::cos(t / 8), std::cos(t / 4), std::cos(t / 2), std::cos(t));
    // Draws from the game's random source only for a program that asks for it, so drawing does
    // not shift the game's own random choices.
    if (uniformLocation("u_Random01") >= 0) {
        vec4("u_Random01", Random::uniform(), Random::uniform(), Random::uniform(),
             Random::uniform());
    }
}

// Remembers the id of the director current now, or 0 without one. The destructor compares ids,
// which works even when that director no longer exists.
GLProgram::GLProgram(std::string name, GLuint program)
    : name_(std::move(name)),
      program_(program),
      director_(Director::current() ? Director::current()->id() : 0) {
    // Looked up once here, as setMVPMatrix() is called for each batch drawn.
    mvpLocation_ = glGetUniformLocation(program_, "u_MVPMatrix");
}

GLProgram::~GLProgram() {
    // A program let go after its director is gone went with its GL context.
    auto* director = Director::current();
    if (program_ && director && director->id() == director_) glDeleteProgram(program_);
}

GLint GLProgram::uniformLocation(const std::string& uniform) const {
    auto it = uniforms_.find(uniform);
    if (it != uniforms_.end()) return it->second;
    GLint location = glGetUniformLocation(program_, uniform.c_str());
    // A location of -1 is remembered too, so a missing uniform costs one GL query and not one a
    // draw.
    uniforms_.emplace(uniform, location);
    return location;
}

void GLProgram::setMVPMatrix(const Mat4& mvp) const {
    if (mvpLocation_ >= 0) glUniformMatrix4fv(mvpLocation_, 1, GL_FALSE, mvp.m.data());
}

}  // namespace engine
