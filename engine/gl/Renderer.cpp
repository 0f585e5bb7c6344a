#include "engine/gl/Renderer.h"

#include "engine/textures/Texture2D.h"

namespace engine {

void Renderer::drawQuad(const Mat4& transform, const V2F_C4B_T2F quad[4],
                        const Texture2D* texture) {
    auto program = shaders_.program(texture ? ShaderCache::kPositionTextureColor
                                            : ShaderCache::kPositionColor);
    if (!program) return;
    state_.useProgram(program->id());
    program->setMVPMatrix(projection_ * transform);
    state_.blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const GLsizei stride = sizeof(V2F_C4B_T2F);
    const auto* base = reinterpret_cast<const std::uint8_t*>(quad);
    if (texture) {
        state_.bindTexture2D(0, texture->name());
        state_.enableVertexAttribs((1u << kVertexAttribPosition) | (1u << kVertexAttribColor) |
                                   (1u << kVertexAttribTexCoords));
        glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                              base + offsetof(V2F_C4B_T2F, u));
    } else {
        state_.enableVertexAttribs((1u << kVertexAttribPosition) | (1u << kVertexAttribColor));
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(kVertexAttribPosition, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(V2F_C4B_T2F, position));
    glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(V2F_C4B_T2F, color));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace engine
