#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/gl/GL.h"

namespace engine {
struct V2F_C4B_T2F;
class GLProgram;
class Texture2D;
}  // namespace engine

namespace game {

// The game's shader programs and its direct GL drawing: render-to-texture (how every pattern
// texture is made and edited) and the steps the garment masks and outlines draw with. Every
// direct draw runs prepare, binds, draw, restoreState with nothing in between, and leaves the
// GL state as the engine had it.
class QKRenderUtils {
public:
    // One vertex of a direct draw: 24 bytes.
    struct Vertex {
        float x = 0, y = 0, z = 0;
        std::uint8_t colour[4] = {0, 0, 0, 0};
        float u = 0, v = 0;
    };
    static_assert(sizeof(Vertex) == 24);

    static constexpr const char* kDefaultShader = "DefaultShader";
    static constexpr const char* kDressingRoomMask = "DressingRoomMask";
    static constexpr const char* kDressingRoomSimple = "DressingRoomSimple";
    static constexpr const char* kMoveablePattern = "MoveablePattern";
    static constexpr const char* kFlatDecorationShader = "FlatDecorationShader";

    // Builds the five programs into the engine's shader cache.
    static void setupShaders();
    // Builds one program from "Shaders/MultiTexture.vert" or "Shaders/SingleTexture.vert" and
    // "Shaders/<key>.frag" of the bundle and caches it under `key`. Null, logged, on failure.
    static std::shared_ptr<engine::GLProgram> initShader(const std::string& key,
                                                         bool withMultipleTextures);
    // The running director's program, built when first asked for.
    static std::shared_ptr<engine::GLProgram> shader(const std::string& key);

    static void prepareForRenderWithShader(const std::shared_ptr<engine::GLProgram>& shader,
                                           GLenum blendSrc, GLenum blendDst);
    static void bindTexture(GLuint texture, int location);
    // Renders into `texture` for this draw, with the viewport and projection of its own size.
    static void bindTextureToFBO(const engine::Texture2D& texture);
    static void setupVertices(const Vertex* quad, int quadSize);
    static void setupTexCoords(const Vertex* quad, int quadSize, GLuint forTexture);
    static void restoreState();
    // An engine sprite's quad (bottom left, bottom right, top left, top right) in the order of
    // a direct draw's triangle strip: top left, bottom left, top right, bottom right.
    static void stripFromQuad(const engine::V2F_C4B_T2F quad[4], Vertex strip[4]);

    // A transparent RGBA8888 texture of `size` points (pixels rounded down).
    static std::shared_ptr<engine::Texture2D> createEmptyTextureWithSize(engine::Size size);

    // Draws `texCoords` (normalised; a negative height flips) of `source` over `vertices`
    // (points, in the current model-view space turned by `rotation` degrees anticlockwise)
    // into `onto`.
    static void renderTexture(const engine::Texture2D& source, const engine::Texture2D& onto,
                              engine::Rect withTexCoords, engine::Rect vertices, float rotation,
                              const std::shared_ptr<engine::GLProgram>& shader, GLenum blendSrc,
                              GLenum blendDst);
};

}  // namespace game
