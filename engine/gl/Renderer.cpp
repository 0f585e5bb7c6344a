#include "engine/gl/Renderer.h"

#include <cstddef>

#include "engine/textures/Texture2D.h"

namespace engine {

namespace {
// 16-bit indices: at most 65536 vertices a draw call.
constexpr std::size_t kMaxQuads = 65536 / 4;
}  // namespace

Renderer::~Renderer() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
}

void Renderer::setProjection(const Mat4& p) {
    flush();
    projection_.back() = p;
}

void Renderer::pushProjection(const Mat4& p) {
    flush();
    projection_.push_back(p);
}

void Renderer::popProjection() {
    flush();
    if (projection_.size() > 1) projection_.pop_back();
}

void Renderer::pushMatrix() { modelView_.push_back(modelView_.back()); }

void Renderer::popMatrix() {
    if (modelView_.size() > 1) modelView_.pop_back();
}

void Renderer::loadIdentity() { modelView_.back() = Mat4(); }
void Renderer::loadMatrix(const Mat4& m) { modelView_.back() = m; }
void Renderer::multMatrix(const Mat4& m) { modelView_.back() = modelView_.back() * m; }
void Renderer::translate(float x, float y) { multMatrix(Mat4::translation(x, y)); }
void Renderer::scale(float sx, float sy) { multMatrix(Mat4::scale(sx, sy)); }
void Renderer::rotateZ(float degrees) { multMatrix(Mat4::rotationZ(degrees)); }

void Renderer::drawQuad(const Mat4& transform, const V2F_C4B_T2F quad[4], const Texture2D* texture,
                        BlendFunc blend) {
    const GLuint name = texture ? texture->name() : 0;
    const bool textured = texture != nullptr;
    if (!vertices_.empty() &&
        (textured != textured_ || name != texture_ || !(blend == blend_) ||
         vertices_.size() >= kMaxQuads * 4)) {
        flush();
    }
    texture_ = name;
    textured_ = textured;
    blend_ = blend;
    for (int i = 0; i < 4; ++i) {
        V2F_C4B_T2F v = quad[i];
        v.position = transform.transformPoint(v.position);
        vertices_.push_back(v);
    }
}

void Renderer::ensureBuffers() {
    if (vbo_) return;
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    std::vector<GLushort> indices(kMaxQuads * 6);
    for (std::size_t q = 0; q < kMaxQuads; ++q) {
        const auto base = static_cast<GLushort>(q * 4);
        const GLushort quad[6] = {base, GLushort(base + 1), GLushort(base + 2),
                                  GLushort(base + 2), GLushort(base + 1), GLushort(base + 3)};
        std::copy(quad, quad + 6, &indices[q * 6]);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)),
                 indices.data(), GL_STATIC_DRAW);
}

void Renderer::flush() {
    if (vertices_.empty()) return;
    auto program = shaders_.program(textured_ ? ShaderCache::kPositionTextureColor
                                              : ShaderCache::kPositionColor);
    if (!program) {
        vertices_.clear();
        return;
    }
    ensureBuffers();
    state_.useProgram(program->id());
    program->setMVPMatrix(projection());
    state_.blendFunc(blend_.src, blend_.dst);
    unsigned attribs = (1u << kVertexAttribPosition) | (1u << kVertexAttribColor);
    if (textured_) {
        state_.bindTexture2D(0, texture_);
        attribs |= 1u << kVertexAttribTexCoords;
    }
    state_.enableVertexAttribs(attribs);

    // Buffers are bound for this draw only: direct GL code elsewhere may use client arrays.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(V2F_C4B_T2F)),
                 vertices_.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = sizeof(V2F_C4B_T2F);
    glVertexAttribPointer(kVertexAttribPosition, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, position)));
    glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, color)));
    if (textured_) {
        glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, u)));
    }
    const auto quads = vertices_.size() / 4;
    glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_SHORT, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    ++drawCalls_;
    quadsDrawn_ += unsigned(quads);
    vertices_.clear();
}

}  // namespace engine
