#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Mat4.h"
#include "engine/gl/FrameDamage.h"
#include "engine/gl/GLStateCache.h"
#include "engine/gl/ShaderCache.h"

namespace engine {

class GLProgram;
class Texture2D;

// One vertex of a coloured, textured quad: position, premultiplied colour and texture
// coordinates.
struct V2F_C4B_T2F {
    Vec2 position;
    Color4B color;
    float u = 0, v = 0;
};

// One vertex of a quad drawn by a program over two textures: position and a coordinate in each.
struct V2F_T2F_T2F {
    Vec2 position;
    float u1 = 0, v1 = 0;
    float u2 = 0, v2 = 0;
};

struct BlendFunc {
    GLenum src = GL_ONE;
    GLenum dst = GL_ONE_MINUS_SRC_ALPHA;
    bool operator==(const BlendFunc&) const = default;

    // The engine draws premultiplied colours throughout.
    static constexpr BlendFunc premultiplied() { return {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}; }
    // Replaces what is underneath: drawn with blending off, for art without transparency.
    static constexpr BlendFunc opaque() { return {GL_ONE, GL_ZERO}; }
};

// What nodes draw with: the matrix stacks, the GL state cache, the shader programs and a quad
// batcher. Quads that share program, textures, blend function and scissor go to GL in one draw
// call. Queued quads reach GL at flush(): code that draws with GL directly, or changes GL state
// the quads depend on (framebuffer), calls flush() first; clipping goes through pushScissor().
// (Drawing on the screen with GL directly costs the damage tracking of that frame and the next:
// they are drawn whole.)
// A quad drawn without blending that covers the whole target hides every quad queued before
// it, which are then never drawn. A smooth texture drawn on the screen texel for pixel is
// sampled nearest (see texelForPixel).
//
// The screen's frame is kept whole until its end (see beginScreenFrame), so that it can be
// compared with the frame before and only what changed drawn again.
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
    // Queues a quad drawn by `program` over two textures, corners in the same order. The program
    // takes the position at attribute 0 and the coordinates in `texture1` and `texture2` at 1 and
    // 2, samples them as "u_texture1" (unit 0) and "u_texture2" (unit 1) and gets u_MVPMatrix.
    void drawQuad(const Mat4& transform, const V2F_T2F_T2F quad[4],
                  const std::shared_ptr<GLProgram>& program, const Texture2D& texture1,
                  const Texture2D& texture2, BlendFunc blend = BlendFunc::premultiplied());
    // Sends queued quads to GL (inside a screen frame, the screen's quads wait for its end).
    void flush();

    // Quads queued from now on are clipped to `pixels`, a box in the target's pixels as
    // glScissor takes it, until popScissor(); an inner box replaces the outer one meanwhile.
    void pushScissor(const Rect& pixels);
    void popScissor();

    // The screen's frame, `pixels` in size. Between beginScreenFrame and endScreenFrame the
    // quads queued for the screen are kept rather than drawn, and the end clears and draws
    // them: whole, or, when `trackDamage`, only inside the box where they differ from the last
    // frame's, or not at all when nothing differs (the screen keeps the last frame's pixels).
    void beginScreenFrame(Size pixels, Color4F clear, bool trackDamage);
    // Answers whether anything was drawn.
    bool endScreenFrame();
    // The next screen frame is drawn whole: the screen no longer shows the last one.
    void forgetLastFrame() { damage_.forget(); }
    // The box of pixels the last screen frame drew (empty when it drew nothing).
    const PixelBox& lastFrameBox() const { return drawnBox_; }
    // Drawing into a texture inside a screen frame: quads between the two are drawn at once,
    // unclipped by the screen's scissors, and the screen's kept quads stay kept.
    void beginOffscreen();
    void endOffscreen();

    // Draw calls and quads sent since the last resetStats (for benchmarks and tests), and the
    // pixels the quads' bounding boxes cover inside their targets, in targets filled.
    unsigned drawCalls() const { return drawCalls_; }
    unsigned quadsDrawn() const { return quadsDrawn_; }
    float targetsFilled() const { return targetsFilled_; }
    void resetStats() {
        drawCalls_ = quadsDrawn_ = 0;
        targetsFilled_ = 0;
    }
    // Each node drawn gets the next number; menus use it to let the topmost take touches.
    long nextDrawOrder() { return ++drawOrder_; }

private:
    // Quads of one kind sharing program, textures and blend: one draw call.
    struct Batch {
        enum class Kind { Colour, Texture, TwoTextures } kind = Kind::Colour;
        std::shared_ptr<GLProgram> program;  // TwoTextures only
        GLuint texture1 = 0, texture2 = 0;
        std::uint64_t version1 = 0, version2 = 0;  // the textures' content stamps
        GLenum filter1 = GL_LINEAR, filter2 = GL_LINEAR;
        BlendFunc blend;
        std::optional<PixelBox> scissor;
        unsigned projectionSerial = 0;
        Mat4 projection;
        std::size_t first = 0, count = 0;  // vertices, in the vector of the batch's kind
    };
    struct Queue {
        std::vector<Batch> batches;
        std::vector<V2F_C4B_T2F> vertices;
        std::vector<V2F_T2F_T2F> pairVertices;
    };

    // The batch the next quad of this kind joins, a new one when the last does not match.
    Batch& batchFor(Batch::Kind kind, const std::shared_ptr<GLProgram>& program,
                    const Texture2D* texture1, const Texture2D* texture2, BlendFunc blend,
                    GLenum filter1, GLenum filter2);
    // Whether a quad, its corners placed on the target, lands on the screen texel for pixel:
    // upright or turned by quarters, whole pixels on whole texels, one texel a pixel. Sampled
    // nearest it shows the same pixels as sampled linear, for less work.
    bool texelForPixel(const V2F_C4B_T2F placed[4], const Texture2D& texture) const;
    // Whether a quad, placed by `transform`, fills the whole target.
    bool coversTarget(const Mat4& transform, const Vec2 corners[4]) const;
    void discardQueued();
    // Sends the queued quads, each batch clipped to its scissor and to `within` when given;
    // `onScreen` when they are the screen frame's.
    void drawQueued(const std::optional<PixelBox>& within, bool onScreen = false);
    void drawBatch(const Batch& batch, std::size_t pairOffset);
    void setGLScissor(const std::optional<PixelBox>& box);
    // The kept screen quads as the frame's damage sees them.
    std::vector<FrameDamage::Quad> screenQuads() const;
    template <typename Vertex>
    void countFill(const Batch& batch, const Vertex* vertices);
    void ensureBuffers();
    void changedProjection();
    // Inside a screen frame, keeping its quads for the end.
    bool keepingScreen() const;

    GLStateCache& state_;
    ShaderCache& shaders_;
    std::vector<Mat4> projection_{Mat4()};
    std::vector<Mat4> modelView_{Mat4()};

    unsigned projectionSerial_ = 0;

    Queue queue_;
    std::vector<std::optional<PixelBox>> scissors_;
    // The screen frame: open between its begin and end, kept while not drawing offscreen.
    bool screenFrame_ = false;
    bool trackDamage_ = false;
    // The frame gave up keeping its quads: code drew on the screen with GL of its own.
    bool screenDirect_ = false;
    Color4F clear_;
    int offscreen_ = 0;
    Queue keptScreen_;
    std::vector<std::optional<PixelBox>> keptScissors_;
    PixelBox screen_;
    FrameDamage damage_;
    PixelBox drawnBox_;
    // Where the quads being drawn may land, for the fill count: the scissor box in pixels
    // of the screen, when known.
    std::optional<PixelBox> fillClip_;
    bool glScissorOn_ = false;
    GLuint vbo_ = 0, ibo_ = 0;
    unsigned drawCalls_ = 0, quadsDrawn_ = 0;
    float targetsFilled_ = 0;
    long drawOrder_ = 0;
};

}  // namespace engine
