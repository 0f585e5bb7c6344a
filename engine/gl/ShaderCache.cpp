/*
 * Hands out shared GL programs by name, building the built-in ones from the GLSL below when first
 * asked for. A request looks in programs_, then falls back to makeBuiltIn and stores the result
 * for later requests. A program given to add replaces the one stored under that name, built-in
 * names included.
 */
#include "engine/gl/ShaderCache.h"

#include "platform/log/Log.h"

namespace engine {

namespace {

const char* kPositionTextureColorVert = R"(#version 100
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// Premultiplied inputs give a premultiplied product: colour (0.5, 0.5, 0.5, 0.5) times an opaque
// red texel gives (0.5, 0, 0, 0.5).
const char* kPositionTextureColorFrag = R"(#version 100
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

const char* kPositionColorVert = R"(#version 100
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_color;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
}
)";

const char* kPositionColorFrag = R"(#version 100
precision mediump float;
varying lowp vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

}  // namespace

std::shared_ptr<GLProgram> ShaderCache::program(const std::string& name) {
    auto it = programs_.find(name);
    if (it != programs_.end()) return it->second;
    auto made = makeBuiltIn(name);
    // A null is not stored, so the next request for that name tries again.
    if (made) programs_.emplace(name, made);
    return made;
}

void ShaderCache::add(const std::string& name, std::shared_ptr<GLProgram> program) {
    programs_[name] = std::move(program);
}

std::shared_ptr<GLProgram> ShaderCache::makeBuiltIn(const std::string& name) {
    if (name == kPositionTextureColor) {
        auto p = GLProgram::create(name, kPositionTextureColorVert, kPositionTextureColorFrag,
                                   {{"a_position", kVertexAttribPosition},
                                    {"a_color", kVertexAttribColor},
                                    {"a_texCoord", kVertexAttribTexCoords}});
        if (p) {
            // glUniform1i writes to the program in use, so this one is bound first. The value
            // stays with the program, so setting it once is enough.
            state_.useProgram(p->id());
            glUniform1i(p->uniformLocation("u_texture"), 0);
        }
        return p;
    }
    if (name == kPositionColor) {
        return GLProgram::create(
            name, kPositionColorVert, kPositionColorFrag,
            {{"a_position", kVertexAttribPosition}, {"a_color", kVertexAttribColor}});
    }
    platform::logWarning("Engine", "No shader program named %s", name.c_str());
    return nullptr;
}

}  // namespace engine
