#include "engine/gl/Renderer.h"

#include <algorithm>
#include <cstddef>

#include "engine/gl/GLProgram.h"
#include "engine/textures/Texture2D.h"

namespace engine {

namespace {
// 16-bit indices: at most 65536 vertices a draw call.
constexpr std::size_t kMaxQuads = 65536 / 4;
// A hair beyond the edge in clip space still counts as the edge.
constexpr float kEdgeSlack = 1e-4f;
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

void Renderer::pushMatrix() {
    modelView_.push_back(modelView_.back());
}

void Renderer::popMatrix() {
    if (modelView_.size() > 1) modelView_.pop_back();
}

void Renderer::loadIdentity() {
    modelView_.back() = Mat4();
}
void Renderer::loadMatrix(const Mat4& m) {
    modelView_.back() = m;
}
void Renderer::multMatrix(const Mat4& m) {
    modelView_.back() = modelView_.back() * m;
}
void Renderer::translate(float x, float y) {
    multMatrix(Mat4::translation(x, y));
}
void Renderer::scale(float sx, float sy) {
    multMatrix(Mat4::scale(sx, sy));
}
void Renderer::rotateZ(float degrees) {
    multMatrix(Mat4::rotationZ(degrees));
}

Renderer::Batch& Renderer::batchFor(Batch::Kind kind, const std::shared_ptr<GLProgram>& program,
                                    GLuint texture1, GLuint texture2, BlendFunc blend) {
    if (!batches_.empty()) {
        Batch& last = batches_.back();
        if (last.kind == kind && last.program == program && last.texture1 == texture1 &&
            last.texture2 == texture2 && last.blend == blend && last.count < kMaxQuads * 4) {
            return last;
        }
    }
    Batch batch;
    batch.kind = kind;
    batch.program = program;
    batch.texture1 = texture1;
    batch.texture2 = texture2;
    batch.blend = blend;
    batch.first = kind == Batch::Kind::TwoTextures ? pairVertices_.size() : vertices_.size();
    batches_.push_back(std::move(batch));
    return batches_.back();
}

bool Renderer::coversTarget(const Mat4& transform, const Vec2 corners[4]) const {
    // Corners in clip space: an upright rectangle reaching past -1 and 1 on both axes.
    const Mat4 toClip = projection() * transform;
    Vec2 clip[4];
    for (int i = 0; i < 4; ++i) clip[i] = toClip.transformPoint(corners[i]);
    // Bottom-left, bottom-right, top-left, top-right: rows share y, columns share x.
    const bool upright = clip[0].y == clip[1].y && clip[2].y == clip[3].y &&
                         clip[0].x == clip[2].x && clip[1].x == clip[3].x;
    if (!upright) return false;
    const float left = std::min(clip[0].x, clip[1].x), right = std::max(clip[0].x, clip[1].x);
    const float bottom = std::min(clip[0].y, clip[2].y), top = std::max(clip[0].y, clip[2].y);
    const float edge = 1 - kEdgeSlack;
    return left <= -edge && right >= edge && bottom <= -edge && top >= edge;
}

void Renderer::discardQueued() {
    batches_.clear();
    vertices_.clear();
    pairVertices_.clear();
}

void Renderer::drawQuad(const Mat4& transform, const V2F_C4B_T2F quad[4], const Texture2D* texture,
                        BlendFunc blend) {
    if (blend == BlendFunc::opaque() && !batches_.empty()) {
        const Vec2 corners[4] = {quad[0].position, quad[1].position, quad[2].position,
                                 quad[3].position};
        if (coversTarget(transform, corners)) discardQueued();
    }
    const GLuint name = texture ? texture->name() : 0;
    Batch& batch =
        batchFor(texture ? Batch::Kind::Texture : Batch::Kind::Colour, nullptr, name, 0, blend);
    for (int i = 0; i < 4; ++i) {
        V2F_C4B_T2F v = quad[i];
        v.position = transform.transformPoint(v.position);
        vertices_.push_back(v);
    }
    batch.count += 4;
}

void Renderer::drawQuad(const Mat4& transform, const V2F_T2F_T2F quad[4],
                        const std::shared_ptr<GLProgram>& program, const Texture2D& texture1,
                        const Texture2D& texture2, BlendFunc blend) {
    if (!program) return;
    Batch& batch =
        batchFor(Batch::Kind::TwoTextures, program, texture1.name(), texture2.name(), blend);
    for (int i = 0; i < 4; ++i) {
        V2F_T2F_T2F v = quad[i];
        v.position = transform.transformPoint(v.position);
        pairVertices_.push_back(v);
    }
    batch.count += 4;
}

void Renderer::ensureBuffers() {
    if (vbo_) return;
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    std::vector<GLushort> indices(kMaxQuads * 6);
    for (std::size_t q = 0; q < kMaxQuads; ++q) {
        const auto base = static_cast<GLushort>(q * 4);
        const GLushort quad[6] = {base,
                                  GLushort(base + 1),
                                  GLushort(base + 2),
                                  GLushort(base + 2),
                                  GLushort(base + 1),
                                  GLushort(base + 3)};
        std::copy(quad, quad + 6, &indices[q * 6]);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)),
                 indices.data(), GL_STATIC_DRAW);
}

void Renderer::flush() {
    if (batches_.empty()) return;
    ensureBuffers();
    // Both kinds of vertices in one buffer: the engine's first, then the two-texture ones.
    const std::size_t spriteBytes = vertices_.size() * sizeof(V2F_C4B_T2F);
    const std::size_t pairBytes = pairVertices_.size() * sizeof(V2F_T2F_T2F);
    // Buffers are bound for these draws only: direct GL code elsewhere may use client arrays.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (pairBytes == 0) {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(spriteBytes), vertices_.data(), GL_STREAM_DRAW);
    } else {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(spriteBytes + pairBytes), nullptr, GL_STREAM_DRAW);
        if (spriteBytes)
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(spriteBytes), vertices_.data());
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(spriteBytes), GLsizeiptr(pairBytes),
                        pairVertices_.data());
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    for (const Batch& batch : batches_) drawBatch(batch, spriteBytes);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    discardQueued();
}

template <typename Vertex>
void Renderer::countFill(const Vertex* vertices, std::size_t count) {
    // Bounding boxes in clip space, clipped to it: a quarter of its area is a whole target.
    for (std::size_t q = 0; q + 3 < count; q += 4) {
        Vec2 low = vertices[q].position, high = low;
        for (std::size_t i = 1; i < 4; ++i) {
            const Vec2 p = vertices[q + i].position;
            low = {std::min(low.x, p.x), std::min(low.y, p.y)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        }
        const Vec2 a = projection().transformPoint(low), b = projection().transformPoint(high);
        const float w = std::min(std::max(a.x, b.x), 1.f) - std::max(std::min(a.x, b.x), -1.f);
        const float h = std::min(std::max(a.y, b.y), 1.f) - std::max(std::min(a.y, b.y), -1.f);
        if (w > 0 && h > 0) targetsFilled_ += w * h / 4;
    }
}

void Renderer::drawBatch(const Batch& batch, std::size_t pairOffset) {
    if (batch.count == 0) return;
    const bool pair = batch.kind == Batch::Kind::TwoTextures;
    const bool textured = batch.kind == Batch::Kind::Texture;
    auto program = pair ? batch.program
                        : shaders_.program(textured ? ShaderCache::kPositionTextureColor
                                                    : ShaderCache::kPositionColor);
    if (!program) return;
    state_.useProgram(program->id());
    program->setMVPMatrix(projection());
    state_.blendFunc(batch.blend.src, batch.blend.dst);

    if (pair) {
        state_.bindTexture2D(0, batch.texture1);
        state_.bindTexture2D(1, batch.texture2);
        glUniform1i(program->uniformLocation("u_texture1"), 0);
        glUniform1i(program->uniformLocation("u_texture2"), 1);
        state_.enableVertexAttribs(0b111);
        const GLsizei stride = sizeof(V2F_T2F_T2F);
        const std::size_t base = pairOffset + batch.first * sizeof(V2F_T2F_T2F);
        auto at = [base](std::size_t field) { return reinterpret_cast<const void*>(base + field); };
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(V2F_T2F_T2F, position)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(V2F_T2F_T2F, u1)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(V2F_T2F_T2F, u2)));
    } else {
        unsigned attribs = (1u << kVertexAttribPosition) | (1u << kVertexAttribColor);
        if (textured) {
            state_.bindTexture2D(0, batch.texture1);
            attribs |= 1u << kVertexAttribTexCoords;
        }
        state_.enableVertexAttribs(attribs);
        const GLsizei stride = sizeof(V2F_C4B_T2F);
        const std::size_t base = batch.first * sizeof(V2F_C4B_T2F);
        auto at = [base](std::size_t field) { return reinterpret_cast<const void*>(base + field); };
        glVertexAttribPointer(kVertexAttribPosition, 2, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(V2F_C4B_T2F, position)));
        glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              at(offsetof(V2F_C4B_T2F, color)));
        if (textured) {
            glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                                  at(offsetof(V2F_C4B_T2F, u)));
        }
    }
    if (pair) {
        countFill(&pairVertices_[batch.first], batch.count);
    } else {
        countFill(&vertices_[batch.first], batch.count);
    }
    const auto quads = batch.count / 4;
    glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_SHORT, nullptr);
    ++drawCalls_;
    quadsDrawn_ += unsigned(quads);
}

}  // namespace engine
