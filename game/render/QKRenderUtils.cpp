#include "game/render/QKRenderUtils.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <set>

#include "engine/Director.h"
#include "engine/gl/GLProgram.h"
#include "engine/gl/GLStateGuard.h"
#include "engine/gl/RenderTarget.h"
#include "engine/gl/Renderer.h"
#include "engine/textures/Texture2D.h"
#include "platform/app/Services.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace game {

namespace {

// One direct draw at a time on the main thread: the GL state it found, the texture it draws
// into and its shader.
struct RenderState {
    std::optional<engine::GLStateGuard> guard;
    std::unique_ptr<engine::RenderTarget> target;
    std::shared_ptr<engine::GLProgram> shader;
    GLint samplers[2] = {-1, -1};
};

RenderState& state() {
    static RenderState s;
    return s;
}

engine::Director* director() {
    return engine::Director::current();
}

std::string readShader(const std::string& name) {
    auto* files = platform::Services::current().files;
    const std::string path = files ? files->bundleFile("Shaders/" + name) : "Shaders/" + name;
    auto bytes = platform::Files::readFile(path);
    if (!bytes) {
        platform::logWarning("Game", "Failed to read shader source %s", path.c_str());
        return {};
    }
    return std::string(bytes->begin(), bytes->end());
}

void setMatrices(const engine::GLProgram& program, const engine::Mat4& projection) {
    auto* d = director();
    program.setUniformsForBuiltins(projection, d->renderer().modelView(), d->totalTime());
}

}  // namespace

void QKRenderUtils::setupShaders() {
    initShader(kDefaultShader, false);
    initShader(kDressingRoomMask, true);
    initShader(kDressingRoomSimple, false);
    initShader(kMoveablePattern, false);
    initShader(kFlatDecorationShader, false);
}

std::shared_ptr<engine::GLProgram> QKRenderUtils::initShader(const std::string& key,
                                                             bool withMultipleTextures) {
    auto* d = director();
    if (!d) return nullptr;
    const std::string vertex =
        readShader(withMultipleTextures ? "MultiTexture.vert" : "SingleTexture.vert");
    const std::string fragment = readShader(key + ".frag");
    if (vertex.empty() || fragment.empty()) {
        platform::logWarning("Game", "Shader %s not built: its sources are missing", key.c_str());
        return nullptr;
    }
    std::vector<std::pair<std::string, GLuint>> attributes = {{"a_position", 0},
                                                              {"a_texCoord1", 1}};
    if (withMultipleTextures) attributes.emplace_back("a_texCoord2", 2);
    auto program = engine::GLProgram::createWithEngineHeader(key, vertex, fragment, attributes);
    // Linking left whatever program current; the engine must not trust its cache now.
    d->glState().invalidate();
    if (program) d->shaderCache().add(key, program);
    return program;
}

std::shared_ptr<engine::GLProgram> QKRenderUtils::shader(const std::string& key) {
    auto* d = director();
    if (!d) return nullptr;
    if (d->shaderCache().has(key)) return d->shaderCache().program(key);
    // Each program is built for a director when something first draws with it: the title and
    // the menu never do, and compiling all five would hold up the first frame. A program that
    // failed to build is not tried again on every draw.
    static std::uint64_t triedFor = 0;
    static std::set<std::string> tried;
    if (triedFor != d->id()) {
        triedFor = d->id();
        tried.clear();
    }
    if (!tried.insert(key).second) return nullptr;
    if (key == kDressingRoomMask) return initShader(key, true);
    for (const char* single :
         {kDefaultShader, kDressingRoomSimple, kMoveablePattern, kFlatDecorationShader}) {
        if (key == single) return initShader(key, false);
    }
    platform::logWarning("Game", "No game shader program named %s", key.c_str());
    return nullptr;
}

void QKRenderUtils::prepareForRenderWithShader(const std::shared_ptr<engine::GLProgram>& shader,
                                               GLenum blendSrc, GLenum blendDst) {
    auto* d = director();
    if (!d) return;
    d->renderer().flush();  // the engine's queued quads go first
    restoreState();         // a draw left open ends here
    RenderState& s = state();
    s.guard.emplace();

    glEnable(GL_BLEND);
    glBlendFunc(blendSrc, blendDst);
    glBindBuffer(GL_ARRAY_BUFFER, 0);  // the quads come from client memory
    for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
    s.shader = shader;
    if (!shader) return;
    glUseProgram(shader->id());
    setMatrices(*shader, d->renderer().projection());
    s.samplers[0] = shader->uniformLocation("u_texture1");
    s.samplers[1] = shader->uniformLocation("u_texture2");
}

void QKRenderUtils::bindTexture(GLuint texture, int location) {
    if (location < 0 || location > 1) return;
    glActiveTexture(GL_TEXTURE0 + location);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (state().samplers[location] >= 0) glUniform1i(state().samplers[location], location);
}

void QKRenderUtils::bindTextureToFBO(const engine::Texture2D& texture) {
    RenderState& s = state();
    // The whole destination is drawable, even where it is larger than the window; inside the
    // window's area one point still lands on the same pixels.
    s.target = engine::RenderTarget::create(texture);
    if (s.target) {
        s.target->bind();
    } else {
        glViewport(0, 0, 0, 0);  // what cannot land in the texture lands nowhere
    }
    if (s.shader) {
        const float scale = director() ? director()->contentScaleFactor() : 1.f;
        setMatrices(*s.shader,
                    engine::Mat4::orthographic(0, texture.pixelsWide() / scale, 0,
                                               texture.pixelsHigh() / scale, -1024, 1024));
    }
}

void QKRenderUtils::setupVertices(const Vertex* quad, int quadSize) {
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, quadSize, &quad->x);
}

void QKRenderUtils::setupTexCoords(const Vertex* quad, int quadSize, GLuint forTexture) {
    glVertexAttribPointer(forTexture, 2, GL_FLOAT, GL_FALSE, quadSize, &quad->u);
}

void QKRenderUtils::stripFromQuad(const engine::V2F_C4B_T2F quad[4], Vertex strip[4]) {
    const engine::V2F_C4B_T2F* corners[4] = {&quad[2], &quad[0], &quad[3], &quad[1]};
    for (int i = 0; i < 4; ++i) {
        strip[i] = {corners[i]->position.x, corners[i]->position.y, 0, {},
                    corners[i]->u,          corners[i]->v};
    }
}

void QKRenderUtils::restoreState() {
    RenderState& s = state();
    if (!s.guard) return;
    // The framebuffer goes before the state it found is put back.
    s.target.reset();
    s.guard.reset();
    s.shader.reset();
    s.samplers[0] = s.samplers[1] = -1;
}

std::shared_ptr<engine::Texture2D> QKRenderUtils::createEmptyTextureWithSize(engine::Size size) {
    auto* d = director();
    if (!d) return nullptr;
    const float scale = d->contentScaleFactor();
    const int w = int(std::floor(size.width * scale));
    const int h = int(std::floor(size.height * scale));
    engine::Image image;
    image.width = w;
    image.height = h;
    image.pixels.assign(std::size_t(std::max(w, 0)) * std::max(h, 0) * 4, 0);
    // Zeros are premultiplied as they are: no pass over them (a pattern's are 8 MiB). The
    // texture is still given its pixels rather than made empty and cleared: the software
    // renderer then splits every later frame that samples it, waiting in the middle of it.
    image.premultiplied = true;
    auto texture = engine::Texture2D::fromImage(std::move(image), d->glState());
    if (!texture)
        platform::logWarning("Game", "Cannot make an empty texture of %gx%g points", size.width,
                             size.height);
    return texture;
}

void QKRenderUtils::renderTexture(const engine::Texture2D& source, const engine::Texture2D& onto,
                                  engine::Rect t, engine::Rect v, float rotation,
                                  const std::shared_ptr<engine::GLProgram>& shader, GLenum blendSrc,
                                  GLenum blendDst) {
    auto* d = director();
    if (!d) return;
    // The software renderer keeps each finished batch of drawing in its list, holding on to what
    // it drew into, until that slot is taken for new drawing; it takes the lowest free slot, and
    // a frame only ever needs the first. A copy drawn while a frame was still under way took a
    // slot of its own, which then claimed `onto` for good: every later frame that sampled it was
    // cut short there and waited. Drawn alone and waited for, the copy shares the frames' slot.
    glFinish();
    auto& renderer = d->renderer();
    renderer.pushMatrix();
    // Positive degrees turn anticlockwise here; the engine's rotations are clockwise.
    renderer.rotateZ(-rotation);
    const float x = v.origin.x, y = v.origin.y, w = v.size.width, h = v.size.height;
    const float u = t.origin.x, tv = t.origin.y, tw = t.size.width, th = t.size.height;
    Vertex quad[4];
    quad[0] = {x, y + h, 0, {}, u, tv + th};           // top left
    quad[1] = {x, y, 0, {}, u, tv};                    // bottom left
    quad[2] = {x + w, y + h, 0, {}, u + tw, tv + th};  // top right
    quad[3] = {x + w, y, 0, {}, u + tw, tv};           // bottom right
    prepareForRenderWithShader(shader, blendSrc, blendDst);
    bindTextureToFBO(onto);
    bindTexture(source.name(), 0);
    setupVertices(quad, sizeof(Vertex));
    setupTexCoords(quad, sizeof(Vertex), 1);
    if (shader) glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    renderer.popMatrix();
    restoreState();
    // Drawn with nothing else under way, and waited for (see above).
    glFinish();
}

}  // namespace game
