/*
 * Collects quads, already moved to their place, into batches that share their GL state, and draws
 * the batches later in the order they were queued. During a screen frame the quads wait until
 * endScreenFrame(), which gives their keys and boxes to FrameDamage and then clears and redraws
 * only the box that changed. Drawing into textures goes between beginOffscreen() and
 * endOffscreen(), which set the screen's queue aside meanwhile. A flush() on the screen ends the
 * waiting for that frame: it is cleared at once and drawn whole.
 */
#include "engine/gl/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/gl/GLProgram.h"
#include "engine/textures/Texture2D.h"

namespace engine {

namespace {
// 16-bit indices: at most 65536 vertices a draw call.
constexpr std::size_t kMaxQuads = 65536 / 4;
// A hair beyond the edge in clip space still counts as the edge.
constexpr float kEdgeSlack = 1e-4f;

// FNV-1a over bytes, continuing from `hash`.
std::uint64_t mix(std::uint64_t hash, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}
template <typename T>
std::uint64_t mixValue(std::uint64_t hash, const T& value) {
    // Hashes the value's raw bytes, so types with padding do not belong here: equal values could
    // then get different hashes.
    return mix(hash, &value, sizeof value);
}

// A scissor box as glScissor took it from the float box the game gives.
PixelBox pixelBox(const Rect& r) {
    // Position and size are each cut to whole numbers on their own: x 10.7 with width 5.9 gives
    // the pixels from 10 up to 15, not 16.
    const auto x = GLint(r.origin.x), y = GLint(r.origin.y);
    return {x, y, x + GLsizei(r.size.width), y + GLsizei(r.size.height)};
}
}  // namespace

Renderer::~Renderer() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
}

void Renderer::changedProjection() {
    // Each batch keeps its projection: the screen's quads can still wait.
    if (!keepingScreen()) drawQueued(std::nullopt, screenFrame_ && offscreen_ == 0);
    // batchFor() compares this number instead of whole matrices. Setting an equal matrix again
    // therefore still starts a new batch.
    ++projectionSerial_;
}

void Renderer::setProjection(const Mat4& p) {
    changedProjection();
    projection_.back() = p;
}

void Renderer::pushProjection(const Mat4& p) {
    changedProjection();
    projection_.push_back(p);
}

void Renderer::popProjection() {
    changedProjection();
    // The last projection stays, since setProjection() writes to the top of the stack.
    if (projection_.size() > 1) projection_.pop_back();
}

void Renderer::pushScissor(const Rect& pixels) {
    // A nested scissor replaces the outer one until it is popped; batchFor() looks at the top box
    // alone and does not intersect them.
    scissors_.push_back(pixelBox(pixels));
}

void Renderer::popScissor() {
    if (!scissors_.empty()) scissors_.pop_back();
}

void Renderer::pushMatrix() {
    // Starts from a copy of the current matrix, so changes build on it until popMatrix() brings
    // the old one back.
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
    // Multiplied on the right, so the newest change applies to a point first: translate(10, 0)
    // followed by scale(2, 2) takes x = 1 to 2 and then to 12.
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
                                    const Texture2D* texture1, const Texture2D* texture2,
                                    BlendFunc blend, GLenum filter1, GLenum filter2) {
    const GLuint name1 = texture1 ? texture1->name() : 0, name2 = texture2 ? texture2->name() : 0;
    const std::uint64_t version1 = texture1 ? texture1->contentVersion() : 0;
    const std::uint64_t version2 = texture2 ? texture2->contentVersion() : 0;
    const std::optional<PixelBox> scissor = scissors_.empty() ? std::nullopt : scissors_.back();
    if (!queue_.batches.empty()) {
        // Only the last batch can be joined, as adding to an earlier one would draw the quad
        // beneath those queued since. Comparing content versions keeps quads queued before and
        // after a texture's change apart. Batches grow by 4 vertices up to 65536, so the highest
        // index is 65535, the most 16 bits hold.
        Batch& last = queue_.batches.back();
        if (last.kind == kind && last.program == program && last.texture1 == name1 &&
            last.texture2 == name2 && last.version1 == version1 && last.version2 == version2 &&
            last.filter1 == filter1 && last.filter2 == filter2 && last.blend == blend &&
            last.scissor == scissor && last.projectionSerial == projectionSerial_ &&
            last.count < kMaxQuads * 4) {
            return last;
        }
    }
    Batch batch;
    batch.kind = kind;
    batch.program = program;
    batch.texture1 = name1;
    batch.texture2 = name2;
    batch.version1 = version1;
    batch.version2 = version2;
    batch.filter1 = filter1;
    batch.filter2 = filter2;
    batch.blend = blend;
    batch.scissor = scissor;
    batch.projectionSerial = projectionSerial_;
    batch.projection = projection();
    // An index into the vertex list of the batch's own kind. The batch's vertices lie together
    // there, because only the last batch ever grows.
    batch.first =
        kind == Batch::Kind::TwoTextures ? queue_.pairVertices.size() : queue_.vertices.size();
    queue_.batches.push_back(std::move(batch));
    // The reference holds only until the next batch is added.
    return queue_.batches.back();
}

bool Renderer::coversTarget(const Mat4& transform, const Vec2 corners[4]) const {
    // Corners in clip space: an upright rectangle reaching past -1 and 1 on both axes.
    const Mat4 toClip = projection() * transform;
    Vec2 clip[4];
    for (int i = 0; i < 4; ++i) clip[i] = toClip.transformPoint(corners[i]);
    // Bottom-left, bottom-right, top-left, top-right: rows share y, columns share x.
    const bool upright = clip[0].y == clip[1].y && clip[2].y == clip[3].y &&
                         clip[0].x == clip[2].x && clip[1].x == clip[3].x;
    // A turned quad is refused even where it would cover everything. That costs some drawing but
    // never drops a quad that could still show.
    if (!upright) return false;
    const float left = std::min(clip[0].x, clip[1].x), right = std::max(clip[0].x, clip[1].x);
    const float bottom = std::min(clip[0].y, clip[2].y), top = std::max(clip[0].y, clip[2].y);
    // The slack is far below a pixel: on a target 1920 pixels wide it is about 0.1 pixel on each
    // side.
    const float edge = 1 - kEdgeSlack;
    return left <= -edge && right >= edge && bottom <= -edge && top >= edge;
}

void Renderer::discardQueued() {
    // The three are emptied together, as each batch's `first` points into the vertex lists.
    queue_.batches.clear();
    queue_.vertices.clear();
    queue_.pairVertices.clear();
}

void Renderer::drawQuad(const Mat4& transform, const V2F_C4B_T2F quad[4], const Texture2D* texture,
                        BlendFunc blend) {
    // An opaque quad over the whole target hides everything queued before it, so that need not be
    // drawn at all. With a scissor set it would cover only a part, hence the test.
    if (blend == BlendFunc::opaque() && !queue_.batches.empty() && scissors_.empty()) {
        const Vec2 corners[4] = {quad[0].position, quad[1].position, quad[2].position,
                                 quad[3].position};
        if (coversTarget(transform, corners)) discardQueued();
    }
    V2F_C4B_T2F placed[4];
    for (int i = 0; i < 4; ++i) {
        placed[i] = quad[i];
        // Placing the vertices here, rather than through a uniform, lets quads with different
        // transforms share a batch.
        placed[i].position = transform.transformPoint(quad[i].position);
    }
    GLenum filter = GL_LINEAR;
    // Where each texel falls on exactly one pixel, the nearest texel is the colour linear
    // filtering would give as well.
    if (texture && (!texture->smooth() || texelForPixel(placed, *texture))) filter = GL_NEAREST;
    // Asked for before the vertices are added, because a new batch takes the present length of the
    // list as its start. Adding vertices does not move the batches, so the reference stays good
    // for the count.
    Batch& batch = batchFor(texture ? Batch::Kind::Texture : Batch::Kind::Colour, nullptr, texture,
                            nullptr, blend, filter, GL_LINEAR);
    queue_.vertices.insert(queue_.vertices.end(), placed, placed + 4);
    batch.count += 4;
}

void Renderer::drawQuad(const Mat4& transform, const V2F_T2F_T2F quad[4],
                        const std::shared_ptr<GLProgram>& program, const Texture2D& texture1,
                        const Texture2D& texture2, BlendFunc blend) {
    if (!program) return;
    const auto filterOf = [](const Texture2D& t) { return t.smooth() ? GL_LINEAR : GL_NEAREST; };
    Batch& batch = batchFor(Batch::Kind::TwoTextures, program, &texture1, &texture2, blend,
                            filterOf(texture1), filterOf(texture2));
    for (int i = 0; i < 4; ++i) {
        V2F_T2F_T2F v = quad[i];
        v.position = transform.transformPoint(v.position);
        queue_.pairVertices.push_back(v);
    }
    batch.count += 4;
}

bool Renderer::texelForPixel(const V2F_C4B_T2F placed[4], const Texture2D& texture) const {
    // Only the screen's size is known here; drawing into a texture stays linear.
    if (!screenFrame_ || offscreen_ > 0 || screen_.empty()) return false;
    // A thousandth of a pixel off moves no linear sample by a step of its weights.
    constexpr float kSnap = 1e-3f;
    const auto same = [](float a, float b) { return std::abs(a - b) < kSnap; };
    const auto whole = [](float v) { return std::abs(v - std::round(v)) < kSnap; };
    // The corners were already transformed by the caller, so the projection alone takes them to
    // clip space.
    const Mat4& toClip = projection();
    const float w = float(screen_.x1), h = float(screen_.y1);
    const float tw = float(texture.pixelsWide()), th = float(texture.pixelsHigh());
    Vec2 pixel[4], texel[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 clip = toClip.transformPoint(placed[i].position);
        // Clip space runs from -1 to 1: on a screen 800 pixels wide, a clip x of 0.5 is pixel 600.
        pixel[i] = {(clip.x + 1) / 2 * w, (clip.y + 1) / 2 * h};
        texel[i] = {placed[i].u * tw, placed[i].v * th};
        // A corner between two pixels or two texels would make samples mix neighbours, which
        // nearest filtering cannot reproduce.
        if (!whole(pixel[i].x) || !whole(pixel[i].y) || !whole(texel[i].x) || !whole(texel[i].y))
            return false;
    }
    // Bottom-left, bottom-right, top-left, top-right: rows share y and columns x, or, turned
    // a quarter, the other way round.
    const auto upright = [&](float Vec2::*along, float Vec2::*across) {
        return same(pixel[0].*across, pixel[1].*across) &&
               same(pixel[2].*across, pixel[3].*across) && same(pixel[0].*along, pixel[2].*along) &&
               same(pixel[1].*along, pixel[3].*along);
    };
    if (!upright(&Vec2::x, &Vec2::y) && !upright(&Vec2::y, &Vec2::x)) return false;
    // Along each edge the texels run one a pixel, along one texture axis.
    const auto oneToOne = [&](Vec2 pixels, Vec2 texels) {
        // The edge runs along one axis by now, so one of the two terms is about zero and the sum
        // is its length. An edge of 64 pixels must cross 64 texels along u or along v and none
        // along the other; the absolute values let mirrored quads pass.
        const float length = std::abs(pixels.x) + std::abs(pixels.y);
        return (same(std::abs(texels.x), length) && same(texels.y, 0)) ||
               (same(std::abs(texels.y), length) && same(texels.x, 0));
    };
    // All four edges are tested, as the texture coordinates of the corners are independent of each
    // other.
    return oneToOne(pixel[1] - pixel[0], texel[1] - texel[0]) &&
           oneToOne(pixel[2] - pixel[0], texel[2] - texel[0]) &&
           oneToOne(pixel[3] - pixel[2], texel[3] - texel[2]) &&
           oneToOne(pixel[3] - pixel[1], texel[3] - texel[1]);
}

void Renderer::ensureBuffers() {
    // Both buffers are made together, so one name tells for both.
    if (vbo_) return;
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    std::vector<GLushort> indices(kMaxQuads * 6);
    for (std::size_t q = 0; q < kMaxQuads; ++q) {
        // The largest base is 16383 * 4 = 65532, and its last corner 65535 still fits in 16 bits.
        const auto base = static_cast<GLushort>(q * 4);
        // Two triangles sharing the diagonal between corners 1 and 2: the second quad gets 4, 5, 6
        // and 6, 5, 7. The pattern is the same for all quads, so the buffer is filled once and
        // never changes.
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

bool Renderer::keepingScreen() const {
    return screenFrame_ && offscreen_ == 0 && !screenDirect_;
}

void Renderer::flush() {
    if (keepingScreen()) {
        // Code that draws on the screen with GL of its own: what it draws is not among the
        // frame's quads, so this frame is drawn whole, as it goes, and the next one too.
        screenDirect_ = true;
        // Turned off whatever `glScissorOn_` says, because glClear() obeys the scissor and has to
        // reach the whole screen here.
        glDisable(GL_SCISSOR_TEST);
        glScissorOn_ = false;
        glClearColor(clear_.r, clear_.g, clear_.b, clear_.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Draws what has waited so far, so that it lies beneath what the caller draws next.
    drawQueued(std::nullopt, screenFrame_ && offscreen_ == 0);
}

void Renderer::drawQueued(const std::optional<PixelBox>& within, bool onScreen) {
    if (queue_.batches.empty()) return;
    ensureBuffers();
    // Both kinds of vertices in one buffer: the engine's first, then the two-texture ones.
    const std::size_t spriteBytes = queue_.vertices.size() * sizeof(V2F_C4B_T2F);
    const std::size_t pairBytes = queue_.pairVertices.size() * sizeof(V2F_T2F_T2F);
    // Buffers are bound for these draws only: direct GL code elsewhere may use client arrays.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (pairBytes == 0) {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(spriteBytes), queue_.vertices.data(),
                     GL_STREAM_DRAW);
    } else {
        // Reserves room for both kinds without data; the two parts are then copied in one after
        // the other.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(spriteBytes + pairBytes), nullptr, GL_STREAM_DRAW);
        if (spriteBytes)
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(spriteBytes), queue_.vertices.data());
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(spriteBytes), GLsizeiptr(pairBytes),
                        queue_.pairVertices.data());
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    for (const Batch& batch : queue_.batches) {
        std::optional<PixelBox> clip = batch.scissor;
        // Combines the batch's scissor with the box being redrawn: with both, only their overlap
        // is drawn; with one, that one holds.
        if (within) clip = clip ? clip->intersected(*within) : *within;
        if (clip && clip->empty()) continue;  // nothing of it can show
        setGLScissor(clip);
        // Kept for countFill(), which measures it against the screen's size, so it is left unset
        // for other targets.
        fillClip_ = onScreen ? clip : std::nullopt;
        drawBatch(batch, spriteBytes);
    }
    setGLScissor(std::nullopt);
    fillClip_.reset();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    discardQueued();
}

void Renderer::setGLScissor(const std::optional<PixelBox>& box) {
    if (!box) {
        if (glScissorOn_) glDisable(GL_SCISSOR_TEST);
        glScissorOn_ = false;
        return;
    }
    if (!glScissorOn_) glEnable(GL_SCISSOR_TEST);
    glScissorOn_ = true;
    // GL wants a corner and a size: the box {10, 20, 110, 70} becomes 10, 20, 100, 50. Only the
    // switching on and off is remembered; the box is sent each time.
    glScissor(box->x0, box->y0, box->x1 - box->x0, box->y1 - box->y0);
}

void Renderer::beginScreenFrame(Size pixels, Color4F clear, bool trackDamage) {
    drawQueued(std::nullopt);  // anything queued before the frame belongs to no frame of it
    screen_ = {0, 0, int(std::lround(pixels.width)), int(std::lround(pixels.height))};
    clear_ = clear;
    trackDamage_ = trackDamage;
    screenFrame_ = true;
    // Set anew for each frame, so a flush() in the last one does not make this one draw directly.
    screenDirect_ = false;
    offscreen_ = 0;
    scissors_.clear();
}

bool Renderer::endScreenFrame() {
    scissors_.clear();
    if (screenDirect_) {
        // The screen was already cleared by flush(), so only the quads queued since the last flush
        // are left to draw.
        drawQueued(std::nullopt, true);
        screenFrame_ = screenDirect_ = false;
        damage_.forget();
        drawnBox_ = screen_;
        return true;
    }
    screenFrame_ = false;
    PixelBox box = screen_;
    if (trackDamage_) {
        // The quads must be read before drawQueued(), which empties the queue.
        box = damage_.compare(screenQuads(), screen_);
    } else {
        // An untracked frame is not recorded, so a later tracked one must not be compared with the
        // frame before it.
        damage_.forget();
    }
    drawnBox_ = box;
    if (box.empty()) {
        // Nothing differs from the frame before: the quads are dropped undrawn and the answer
        // false says that the screen was left alone.
        discardQueued();
        return false;
    }
    const bool whole = box == screen_;
    // Someone else may have used GL meanwhile (code drawing into textures with GL of its own).
    state_.invalidate();
    glScissorOn_ = false;
    glDisable(GL_SCISSOR_TEST);
    // The scissor holds the clear to the changed box. Pixels outside it are not drawn again, so
    // the framebuffer must still contain the previous frame there.
    setGLScissor(whole ? std::nullopt : std::optional<PixelBox>(box));
    glClearColor(clear_.r, clear_.g, clear_.b, clear_.a);
    glClear(GL_COLOR_BUFFER_BIT);
    drawQueued(whole ? std::nullopt : std::optional<PixelBox>(box), true);
    // drawQueued() returns at once on an empty queue, for instance when the last quad has gone,
    // and then leaves the scissor from the clear on.
    setGLScissor(std::nullopt);
    return true;
}

std::vector<FrameDamage::Quad> Renderer::screenQuads() const {
    std::vector<FrameDamage::Quad> quads;
    quads.reserve((queue_.vertices.size() + queue_.pairVertices.size()) / 4);
    const float w = float(screen_.x1), h = float(screen_.y1);
    for (const Batch& batch : queue_.batches) {
        // The state shared by the batch is hashed once; each quad's key then goes on from that
        // value with its own four vertices.
        std::uint64_t key = 0xcbf29ce484222325ull;
        key = mixValue(key, batch.kind);
        key = mixValue(key, batch.program.get());
        key = mixValue(key, batch.texture1);
        key = mixValue(key, batch.texture2);
        // The names stay the same when a texture is drawn into, so the content versions are what
        // give its quads new keys.
        key = mixValue(key, batch.version1);
        key = mixValue(key, batch.version2);
        key = mixValue(key, batch.blend.src);
        key = mixValue(key, batch.blend.dst);
        // No scissor counts as one around the whole screen, so switching between the two does not
        // by itself change a key.
        const PixelBox scissor = batch.scissor.value_or(screen_);
        key = mixValue(key, scissor);
        key = mix(key, &batch.projection, sizeof batch.projection);
        const bool pair = batch.kind == Batch::Kind::TwoTextures;
        for (std::size_t q = 0; q + 3 < batch.count; q += 4) {
            const std::size_t at = batch.first + q;
            Vec2 corners[4];
            std::uint64_t quadKey = key;
            for (std::size_t i = 0; i < 4; ++i) {
                if (pair) {
                    const V2F_T2F_T2F& v = queue_.pairVertices[at + i];
                    corners[i] = v.position;
                    quadKey = mixValue(quadKey, v);
                } else {
                    const V2F_C4B_T2F& v = queue_.vertices[at + i];
                    corners[i] = v.position;
                    quadKey = mixValue(quadKey, v);
                }
            }
            // The pixels the quad can touch: its corners' box in pixels, a pixel wider each
            // way for rounding, inside its scissor.
            float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
            for (const Vec2& corner : corners) {
                const Vec2 clip = batch.projection.transformPoint(corner);
                const float x = (clip.x + 1) / 2 * w, y = (clip.y + 1) / 2 * h;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
            // Clamped first, as converting a float beyond the range of int is undefined.
            const auto clampToInt = [](float v) { return int(std::clamp(v, -1e6f, 1e6f)); };
            // For example, a quad from x 10.2 to 20.5 gets the pixels from 9 up to 22.
            const PixelBox box{clampToInt(std::floor(x0)) - 1, clampToInt(std::floor(y0)) - 1,
                               clampToInt(std::ceil(x1)) + 1, clampToInt(std::ceil(y1)) + 1};
            quads.push_back({quadKey, box.intersected(scissor)});
        }
    }
    return quads;
}

void Renderer::beginOffscreen() {
    // Calls may nest, and only the outermost one within a screen frame sets the screen's queue
    // aside. Outside a screen frame nothing is swapped.
    if (offscreen_++ > 0 || !screenFrame_) return;
    // The kept queue is empty at this point, as endOffscreen() leaves it so; the swap therefore
    // starts the texture's drawing with an empty queue.
    std::swap(queue_, keptScreen_);
    std::swap(scissors_, keptScissors_);
    scissors_.clear();
}

void Renderer::endOffscreen() {
    if (offscreen_ == 0) return;
    // What was queued for the texture is drawn now, so the caller must still have its framebuffer
    // bound.
    drawQueued(std::nullopt);
    if (--offscreen_ > 0 || !screenFrame_) return;
    // Brings back the screen's quads and scissors, which go on waiting as if nothing had come
    // between; what the swaps left in the kept ones is thrown away.
    std::swap(queue_, keptScreen_);
    std::swap(scissors_, keptScissors_);
    keptScreen_ = {};
    keptScissors_.clear();
}

template <typename Vertex>
void Renderer::countFill(const Batch& batch, const Vertex* vertices) {
    // Bounding boxes in clip space, clipped to it (and to the scissor on the screen): a quarter
    // of its area is a whole target.
    float left = -1, right = 1, bottom = -1, top = 1;
    if (fillClip_ && !screen_.empty()) {
        // From pixels to clip space: an edge at pixel 200 of 800 lies at 2 * 200 / 800 - 1 = -0.5.
        left = std::max(left, 2.f * fillClip_->x0 / float(screen_.x1) - 1);
        right = std::min(right, 2.f * fillClip_->x1 / float(screen_.x1) - 1);
        bottom = std::max(bottom, 2.f * fillClip_->y0 / float(screen_.y1) - 1);
        top = std::min(top, 2.f * fillClip_->y1 / float(screen_.y1) - 1);
    }
    const std::size_t count = batch.count;
    for (std::size_t q = 0; q + 3 < count; q += 4) {
        Vec2 low = vertices[q].position, high = low;
        for (std::size_t i = 1; i < 4; ++i) {
            const Vec2 p = vertices[q + i].position;
            low = {std::min(low.x, p.x), std::min(low.y, p.y)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        }
        const Vec2 a = batch.projection.transformPoint(low),
                   b = batch.projection.transformPoint(high);
        // The smaller and larger sides are sorted out again after projecting, as a projection may
        // flip an axis. A quad wholly outside gives a width or height of zero or less and is not
        // counted.
        const float w = std::min(std::max(a.x, b.x), right) - std::max(std::min(a.x, b.x), left);
        const float h = std::min(std::max(a.y, b.y), top) - std::max(std::min(a.y, b.y), bottom);
        // The whole target is 2 by 2 in clip space and adds 1; a quad over its left half adds 1 *
        // 2 / 4 = 0.5.
        if (w > 0 && h > 0) targetsFilled_ += w * h / 4;
    }
}

void Renderer::drawBatch(const Batch& batch, std::size_t pairOffset) {
    if (batch.count == 0) return;
    const bool pair = batch.kind == Batch::Kind::TwoTextures;
    const bool textured = batch.kind == Batch::Kind::Texture;
    // Two-texture quads bring their own program; the others use one of the engine's two, with or
    // without a texture.
    auto program = pair ? batch.program
                        : shaders_.program(textured ? ShaderCache::kPositionTextureColor
                                                    : ShaderCache::kPositionColor);
    // Without a program the batch is skipped and does not enter the counters.
    if (!program) return;
    state_.useProgram(program->id());
    // Sets a uniform of the program in use, so it has to follow useProgram().
    program->setMVPMatrix(batch.projection);
    state_.blendFunc(batch.blend.src, batch.blend.dst);

    if (pair) {
        state_.bindTexture2D(0, batch.texture1, batch.filter1);
        state_.bindTexture2D(1, batch.texture2, batch.filter2);
        // The samplers are given texture units, not texture names: units 0 and 1, where the two
        // were just bound.
        glUniform1i(program->uniformLocation("u_texture1"), 0);
        glUniform1i(program->uniformLocation("u_texture2"), 1);
        // Locations 0, 1 and 2 carry the position and the two pairs of texture coordinates, so the
        // program given to drawQuad() must have its attributes bound there.
        state_.enableVertexAttribs(0b111);
        const GLsizei stride = sizeof(V2F_T2F_T2F);
        // The two-texture vertices lie behind all the others in the buffer, hence the extra
        // offset.
        const std::size_t base = pairOffset + batch.first * sizeof(V2F_T2F_T2F);
        auto at = [base](std::size_t field) { return reinterpret_cast<const void*>(base + field); };
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(V2F_T2F_T2F, position)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(V2F_T2F_T2F, u1)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(V2F_T2F_T2F, u2)));
    } else {
        unsigned attribs = (1u << kVertexAttribPosition) | (1u << kVertexAttribColor);
        if (textured) {
            state_.bindTexture2D(0, batch.texture1, batch.filter1);
            attribs |= 1u << kVertexAttribTexCoords;
        }
        state_.enableVertexAttribs(attribs);
        const GLsizei stride = sizeof(V2F_C4B_T2F);
        const std::size_t base = batch.first * sizeof(V2F_C4B_T2F);
        // With an array buffer bound, GL reads this pointer as a byte offset into the buffer.
        auto at = [base](std::size_t field) { return reinterpret_cast<const void*>(base + field); };
        glVertexAttribPointer(kVertexAttribPosition, 2, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(V2F_C4B_T2F, position)));
        // Normalised, so colour bytes from 0 to 255 reach the shader as 0 to 1.
        glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              at(offsetof(V2F_C4B_T2F, color)));
        if (textured) {
            glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                                  at(offsetof(V2F_C4B_T2F, u)));
        }
    }
    if (pair) {
        countFill(batch, &queue_.pairVertices[batch.first]);
    } else {
        countFill(batch, &queue_.vertices[batch.first]);
    }
    const auto quads = batch.count / 4;
    // The indices are read from the start for every batch, since the attribute pointers already
    // begin at its first vertex. This lets the queue hold more than 65536 vertices in all.
    glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_SHORT, nullptr);
    ++drawCalls_;
    quadsDrawn_ += unsigned(quads);
}

}  // namespace engine
