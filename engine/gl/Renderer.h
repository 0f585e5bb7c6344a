#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Mat4.h"
#include "engine/gl/GLStateCache.h"
#include "engine/gl/ShaderCache.h"

namespace engine {

class Texture2D;

// One vertex of a coloured, textured quad: position in the node's space, premultiplied colour
// and texture coordinates.
struct V2F_C4B_T2F {
    Vec2 position;
    Color4B color;
    float u = 0, v = 0;
};

// What nodes draw with: the projection, the GL state cache and the shader programs.
class Renderer {
public:
    Renderer(GLStateCache& state, ShaderCache& shaders) : state_(state), shaders_(shaders) {}

    GLStateCache& state() { return state_; }
    ShaderCache& shaders() { return shaders_; }
    const Mat4& projection() const { return projection_; }
    void setProjection(const Mat4& p) { projection_ = p; }

    // Draws a quad of four vertices (bottom-left, bottom-right, top-left, top-right) with
    // premultiplied-alpha blending. A null texture draws plain colour.
    void drawQuad(const Mat4& transform, const V2F_C4B_T2F quad[4], const Texture2D* texture);

private:
    GLStateCache& state_;
    ShaderCache& shaders_;
    Mat4 projection_;
};

}  // namespace engine
