#pragma once

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Mat4.h"
#include "engine/gl/GLStateCache.h"
#include "engine/gl/ShaderCache.h"

namespace engine {

class Texture2D;

// One vertex of a coloured, textured quad: position, premultiplied colour and texture
// coordinates.
struct V2F_C4B_T2F {
    Vec2 position;
    Color4B color;
    float u = 0, v = 0;
};

struct BlendFunc {
    GLenum src = GL_ONE;
    GLenum dst = GL_ONE_MINUS_SRC_ALPHA;
    bool operator==(const BlendFunc&) const = default;

    // The engine draws premultiplied colours throughout.
    static constexpr BlendFunc premultiplied() { return {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}; }
};

// What nodes draw with: the matrix stacks, the GL state cache, the shader programs and a quad
// batcher. Quads that share texture, program and blend function go to GL in one draw call.
// Code that draws with GL directly calls flush() first.
class Renderer {
public:
    Renderer(GLStateCache& state, ShaderCache& shaders) : state_(state), shaders_(shaders) {}
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    GLStateCache& state() { return state_; }
    ShaderCache& shaders() { return shaders_; }

    // Projection stack.
    const Mat4& projection() const { return projection_.back(); }
    void setProjection(const Mat4& p);
    void pushProjection(const Mat4& p);
    void popProjection();

    // Model-view stack.
    const Mat4& modelView() const { return modelView_.back(); }
    void pushMatrix();
    void popMatrix();
    void loadIdentity();
    void loadMatrix(const Mat4& m);
    void multMatrix(const Mat4& m);
    void translate(float x, float y);
    void scale(float sx, float sy);
    void rotateZ(float degreesClockwise);

    // Queues a quad of four vertices (bottom-left, bottom-right, top-left, top-right) given in
    // the space of `transform`. A null texture draws plain colour.
    void drawQuad(const Mat4& transform, const V2F_C4B_T2F quad[4], const Texture2D* texture,
                  BlendFunc blend = BlendFunc::premultiplied());
    // Sends queued quads to GL.
    void flush();

    // Draw calls and quads sent since the last resetStats (for benchmarks and tests).
    unsigned drawCalls() const { return drawCalls_; }
    unsigned quadsDrawn() const { return quadsDrawn_; }
    void resetStats() { drawCalls_ = quadsDrawn_ = 0; }
    // Each node drawn gets the next number; menus use it to let the topmost take touches.
    long nextDrawOrder() { return ++drawOrder_; }

private:
    void ensureBuffers();

    GLStateCache& state_;
    ShaderCache& shaders_;
    std::vector<Mat4> projection_{Mat4()};
    std::vector<Mat4> modelView_{Mat4()};

    std::vector<V2F_C4B_T2F> vertices_;
    GLuint texture_ = 0;
    bool textured_ = false;
    BlendFunc blend_;
    GLuint vbo_ = 0, ibo_ = 0;
    unsigned drawCalls_ = 0, quadsDrawn_ = 0;
    long drawOrder_ = 0;
};

}  // namespace engine
