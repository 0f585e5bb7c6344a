/*
 * Turns a rectangle of a texture into one textured quad and hands it to the renderer. The setters
 * fill the same state (texture, rect, rotation, trim offset, content size) from a plain texture or
 * an atlas frame; quad() derives the corners from it afresh on each call, and draw() picks how
 * they are blended. Rects and offsets are in points and become texture coordinates only in quad().
 */
#include "engine/nodes/Sprite.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"
#include "platform/log/Log.h"

namespace engine {

namespace {

float contentScale() {
    auto* director = Director::current();
    return director ? director->contentScaleFactor() : 1.f;
}

}  // namespace

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

std::shared_ptr<Sprite> Sprite::create() {
    return std::make_shared<Sprite>();
}

std::shared_ptr<Sprite> Sprite::create(const std::string& fileName) {
    auto* director = Director::current();
    if (!director) return nullptr;
    auto texture = director->textureCache().addImage(fileName);
    if (!texture) return nullptr;
    return createWithTexture(std::move(texture));
}

std::shared_ptr<Sprite> Sprite::createWithTexture(std::shared_ptr<Texture2D> texture) {
    if (!texture) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->setTexture(std::move(texture));
    return sprite;
}

std::shared_ptr<Sprite> Sprite::createWithTexture(std::shared_ptr<Texture2D> texture, Rect rect) {
    if (!texture) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->setTexture(std::move(texture), rect);
    return sprite;
}

std::shared_ptr<Sprite> Sprite::createWithSpriteFrame(std::shared_ptr<SpriteFrame> frame) {
    if (!frame) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->setDisplayFrame(std::move(frame));
    return sprite;
}

std::shared_ptr<Sprite> Sprite::createWithSpriteFrameName(const std::string& name) {
    auto* director = Director::current();
    auto frame = director ? director->spriteFrameCache().spriteFrameByName(name) : nullptr;
    if (!frame) {
        platform::logWarning("Engine", "No sprite frame named %s", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(std::move(frame));
}

void Sprite::setTexture(std::shared_ptr<Texture2D> texture, Rect rect) {
    texture_ = std::move(texture);
    frame_.reset();
    // Both sides must be zero or less to mean the whole texture: a 10 x 0 rect is kept as given.
    if (rect.size.width <= 0 && rect.size.height <= 0 && texture_) {
        const Size size = texture_->contentSize(contentScale());
        rect = {0, 0, size.width, size.height};
    }
    // setTextureRect() changes only the rect and content size, so a former frame's rotation and
    // trim offset are cleared here.
    rectRotated_ = false;
    offset_ = {};
    setTextureRect(rect);
}

void Sprite::setTextureRect(Rect rect) {
    rect_ = rect;
    setContentSize(rect.size);
}

void Sprite::setDisplayFrame(std::shared_ptr<SpriteFrame> frame) {
    if (!frame) return;
    texture_ = frame->texture;
    rect_ = frame->rect;
    rectRotated_ = frame->rotated;
    const Size drawn = rect_.size;
    // A frame without an original width counts as untrimmed.
    const Size original = frame->originalSize.width > 0 ? frame->originalSize : drawn;
    // The trimmed rect sits in the untrimmed box, moved from the centre by the frame's offset.
    offset_ = {(original.width - drawn.width) / 2 + frame->offset.x,
               (original.height - drawn.height) / 2 + frame->offset.y};
    // The untrimmed box is the content size, so the anchor holds still between frames trimmed
    // differently from equal boxes. A 40 x 20 rect in a 50 x 30 box with frame offset (2, -1)
    // starts at (7, 4).
    setContentSize(original);
    frame_ = std::move(frame);
}

std::shared_ptr<SpriteFrame> Sprite::displayFrame() const {
    if (frame_) return frame_;
    if (!texture_) return nullptr;
    // This frame is not kept in frame_, so isFrameDisplayed() answers false for it.
    return SpriteFrame::create(texture_, rect_);
}

bool Sprite::quad(V2F_C4B_T2F out[4]) const {
    if (!texture_) return false;
    // Rects are in points, texture sizes in pixels. At scale 2, a rect starting at x = 32 in a
    // texture 256 pixels wide gives left = 64 / 256 = 0.25.
    const float scale = contentScale();
    const float texW = static_cast<float>(texture_->pixelsWide());
    const float texH = static_cast<float>(texture_->pixelsHigh());
    // Images are uploaded top row first, so v = 0 is the image's top.
    // A rotated frame covers its size transposed in the atlas.
    const Size stored = rectRotated_ ? Size(rect_.size.height, rect_.size.width) : rect_.size;
    const float left = rect_.origin.x * scale / texW;
    const float right = (rect_.origin.x + stored.width) * scale / texW;
    const float top = rect_.origin.y * scale / texH;
    const float bottom = (rect_.origin.y + stored.height) * scale / texH;

    // Texture coordinates of the drawn rect's corners: bottom-left, bottom-right, top-left,
    // top-right. A rotated frame is stored turned a quarter clockwise.
    struct UV {
        float u, v;
    };
    UV bl{left, bottom}, br{right, bottom}, tl{left, top}, tr{right, top};
    if (rectRotated_) {
        bl = {left, top};
        br = {left, bottom};
        tl = {right, top};
        tr = {right, bottom};
    }
    // Flips come after the rotation is undone, so they mirror the picture as shown, not as stored.
    if (flipX_) {
        std::swap(bl, br);
        std::swap(tl, tr);
    }
    if (flipY_) {
        std::swap(bl, tl);
        std::swap(br, tr);
    }

    const Color3B colour = displayedColor();
    const std::uint8_t opacity = displayedOpacity();
    // Adding 0.5 rounds to nearest: red 200 at opacity 128 gives 100.39, stored as 100.
    const float a = opacity / 255.f;
    const Color4B c{static_cast<std::uint8_t>(colour.r * a + 0.5f),
                    static_cast<std::uint8_t>(colour.g * a + 0.5f),
                    static_cast<std::uint8_t>(colour.b * a + 0.5f), opacity};
    const Size drawn = rect_.size;
    float x0 = offset_.x, y0 = offset_.y;
    float x1 = x0 + drawn.width, y1 = y0 + drawn.height;
    // The trim margin is mirrored too: in a box 50 wide, a rect 40 wide at offset 7 moves to 50 -
    // 7 - 40 = 3.
    if (flipX_) {
        const float w = contentSize().width;
        x0 = w - offset_.x - drawn.width;
        x1 = x0 + drawn.width;
    }
    if (flipY_) {
        const float h = contentSize().height;
        y0 = h - offset_.y - drawn.height;
        y1 = y0 + drawn.height;
    }
    out[0] = {{x0, y0}, c, bl.u, bl.v};
    out[1] = {{x1, y0}, c, br.u, br.v};
    out[2] = {{x0, y1}, c, tl.u, tl.v};
    out[3] = {{x1, y1}, c, tr.u, tr.v};
    return true;
}

void Sprite::draw(Renderer& renderer, const Mat4& transform) {
    V2F_C4B_T2F q[4];
    if (!quad(q)) return;
    // Leaving out blending gives the same pixels only for opaque texels at full opacity under
    // premultiplied blending; otherwise the sprite's own blend function is used.
    const bool opaqueArt = blend_ == BlendFunc::premultiplied() && displayedOpacity() == 255;
    if (opaqueArt && !opaque_ && !opaqueCore_.empty()) {
        drawAroundCore(renderer, transform, q);
        return;
    }
    renderer.drawQuad(transform, q, texture_.get(),
                      opaqueArt && opaque_ ? BlendFunc::opaque() : blend_);
}

void Sprite::drawAroundCore(Renderer& renderer, const Mat4& transform,
                            const V2F_C4B_T2F q[4]) const {
    // The quad's rect and the core's rects inside it.
    const float x0 = q[0].position.x, y0 = q[0].position.y;
    const float x1 = q[3].position.x, y1 = q[3].position.y;
    std::vector<Rect> cores;
    for (const Rect& r : opaqueCore_) {
        // Clamping cuts each core rect to the quad; one left without area is dropped.
        const float cx0 = std::clamp(r.minX(), x0, x1), cx1 = std::clamp(r.maxX(), x0, x1);
        const float cy0 = std::clamp(r.minY(), y0, y1), cy1 = std::clamp(r.maxY(), y0, y1);
        if (cx1 > cx0 && cy1 > cy0) cores.emplace_back(cx0, cy0, cx1 - cx0, cy1 - cy0);
    }
    // The size check also keeps vertex() from dividing by zero.
    if (cores.empty() || x1 <= x0 || y1 <= y0) {
        renderer.drawQuad(transform, q, texture_.get(), blend_);
        return;
    }
    // Texture coordinates run straight along the quad's sides, turned or flipped as they are.
    auto vertex = [&](float x, float y) {
        const float s = (x - x0) / (x1 - x0), t = (y - y0) / (y1 - y0);
        // quad() gives all four corners one colour, so a copy of q[0] carries the right one.
        V2F_C4B_T2F v = q[0];
        v.position = {x, y};
        // Starts at q[0] and adds the change along the bottom and left sides. With u 0.2 at q[0]
        // and q[2] and 0.6 at q[1], s = 0.5 gives 0.4; in a rotated frame u changes with t
        // instead.
        v.u = q[0].u + (q[1].u - q[0].u) * s + (q[2].u - q[0].u) * t;
        v.v = q[0].v + (q[1].v - q[0].v) * s + (q[2].v - q[0].v) * t;
        return v;
    };
    auto piece = [&](float ax, float ay, float bx, float by, BlendFunc blend) {
        // Empty pieces are skipped, so the loops below need no special case for a core touching
        // the quad's side.
        if (bx <= ax || by <= ay) return;
        const V2F_C4B_T2F p[4] = {vertex(ax, ay), vertex(bx, ay), vertex(ax, by), vertex(bx, by)};
        renderer.drawQuad(transform, p, texture_.get(), blend);
    };
    for (const Rect& c : cores) piece(c.minX(), c.minY(), c.maxX(), c.maxY(), BlendFunc::opaque());
    // The rest, band by band between the cores' edges: the gaps beside the cores in it.
    std::vector<float> edges{y0, y1};
    for (const Rect& c : cores) edges.insert(edges.end(), {c.minY(), c.maxY()});
    std::sort(edges.begin(), edges.end());
    // Cores sharing an edge would otherwise leave bands of no height.
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::sort(cores.begin(), cores.end(),
              [](const Rect& a, const Rect& b) { return a.minX() < b.minX(); });
    // For a 100 x 40 quad with a core from (20, 10) to (80, 30), the bands are 0-10, 10-30 and
    // 30-40: the outer two are drawn full width, the middle one as gaps 0-20 and 80-100.
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const float bottom = edges[i], top = edges[i + 1];
        float x = x0;
        for (const Rect& c : cores) {
            // Each core edge is also a band edge, so a core either spans a band's full height or
            // stays out of it.
            if (c.minY() > bottom || c.maxY() < top) continue;
            piece(x, bottom, c.minX(), top, blend_);
            x = c.maxX();
        }
        piece(x, bottom, x1, top, blend_);
    }
}

}  // namespace engine
