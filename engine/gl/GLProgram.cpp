#include "engine/gl/GLProgram.h"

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
    std::string message(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, message.data());
    platform::log("Failed to compile the %s shader of program %s: %s",
                  type == GL_VERTEX_SHADER ? "vertex" : "fragment", name.c_str(), message.c_str());
    glDeleteShader(shader);
    return 0;
}

}  // namespace

std::shared_ptr<GLProgram> GLProgram::create(
    const std::string& name, const std::string& vertexSource, const std::string& fragmentSource,
    const std::vector<std::pair<std::string, GLuint>>& attributes) {
    GLuint vs = compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = vs ? compile(name, GL_FRAGMENT_SHADER, fragmentSource) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    for (const auto& [attribute, location] : attributes) {
        glBindAttribLocation(program, location, attribute.c_str());
    }
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string message(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, message.data());
        platform::log("Failed to link program %s: %s", name.c_str(), message.c_str());
        glDeleteProgram(program);
        return nullptr;
    }
    return std::shared_ptr<GLProgram>(new GLProgram(name, program));
}

GLProgram::GLProgram(std::string name, GLuint program) : name_(std::move(name)), program_(program) {
    mvpLocation_ = glGetUniformLocation(program_, "u_MVPMatrix");
}

GLProgram::~GLProgram() {
    if (program_) glDeleteProgram(program_);
}

GLint GLProgram::uniformLocation(const std::string& uniform) const {
    auto it = uniforms_.find(uniform);
    if (it != uniforms_.end()) return it->second;
    GLint location = glGetUniformLocation(program_, uniform.c_str());
    uniforms_.emplace(uniform, location);
    return location;
}

void GLProgram::setMVPMatrix(const Mat4& mvp) const {
    if (mvpLocation_ >= 0) glUniformMatrix4fv(mvpLocation_, 1, GL_FALSE, mvp.m.data());
}

}  // namespace engine
