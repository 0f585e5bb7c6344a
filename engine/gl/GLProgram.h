#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Mat4.h"
#include "engine/gl/GL.h"

namespace engine {

// Attribute locations shared by the engine's own programs.
enum VertexAttrib : GLuint {
    kVertexAttribPosition = 0,
    kVertexAttribColor = 1,
    kVertexAttribTexCoords = 2,
};

// A linked GLSL ES program. The engine's matrix uniform is "u_MVPMatrix" when the program
// declares it.
class GLProgram {
public:
    // Compiles and links; answers null, with log lines naming `name` and the compiler's
    // message, when either step fails.
    static std::shared_ptr<GLProgram> create(
        const std::string& name, const std::string& vertexSource, const std::string& fragmentSource,
        const std::vector<std::pair<std::string, GLuint>>& attributes);
    // Like create(), with the engine's header put in front of each source: the precision
    // (highp for vertex, mediump for fragment shaders) and the engine's uniforms u_PMatrix,
    // u_MVMatrix, u_MVPMatrix (mat4) and u_Time, u_SinTime, u_CosTime, u_Random01 (vec4), which
    // the sources use without declaring. A "#version" or "#extension" line of a source moves in
    // front of the header, where GLSL wants it.
    static std::shared_ptr<GLProgram> createWithEngineHeader(
        const std::string& name, const std::string& vertexSource, const std::string& fragmentSource,
        const std::vector<std::pair<std::string, GLuint>>& attributes);
    ~GLProgram();
    GLProgram(const GLProgram&) = delete;
    GLProgram& operator=(const GLProgram&) = delete;

    GLuint id() const { return program_; }
    const std::string& name() const { return name_; }
    GLint uniformLocation(const std::string& uniform) const;
    // Sets u_MVPMatrix; the program must be current.
    void setMVPMatrix(const Mat4& mvp) const;
    // Sets every engine uniform the program declares; the program must be current.
    void setUniformsForBuiltins(const Mat4& projection, const Mat4& modelView, double time) const;

private:
    GLProgram(std::string name, GLuint program);

    std::string name_;
    GLuint program_ = 0;
    std::uint64_t director_ = 0;
    GLint mvpLocation_ = -1;
    mutable std::map<std::string, GLint> uniforms_;
};

}  // namespace engine
