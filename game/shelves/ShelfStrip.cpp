#include "game/shelves/ShelfStrip.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Director.h"
#include "engine/gl/Renderer.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/Texture2D.h"
#include "game/shelves/ShelfPage.h"

namespace game {

namespace {

// The strip's layers, back to front: the next page's cloth, the page's own, the shadow and the
// stitches.
constexpr const char* kLayers[] = {"swipe_background_color2.png", "swipe_background_color1.png",
                                   "swipe_background_shadow.png", "swipe_background_stitches.png"};

}  // namespace

std::shared_ptr<ShelfStrip> ShelfStrip::create(engine::Color3B back, engine::Color3B front) {
    auto* director = engine::Director::current();
    if (!director) return nullptr;
    std::vector<std::shared_ptr<engine::Sprite>> layers;
    engine::Size size;
    for (const char* name : kLayers) {
        auto sprite = engine::Sprite::createWithSpriteFrameName(name);
        if (!sprite) return nullptr;
        size = {std::max(size.width, sprite->contentSize().width),
                std::max(size.height, sprite->contentSize().height)};
        layers.push_back(std::move(sprite));
    }
    layers[0]->setColor(back);
    layers[1]->setColor(front);
    engine::V2F_C4B_T2F cloth[4];
    if (!layers[0]->quad(cloth)) return nullptr;

    auto strip = std::make_shared<ShelfStrip>();
    strip->unit_ = ShelfPage::unit();
    strip->setContentSize(size);
    strip->setAnchorPoint({0.5f, 0.5f});
    // The layers are centred on one another; the cloth's rows in the strip's space.
    const float clothShift = (size.height - layers[0]->contentSize().height) / 2;
    strip->clothBottom_ = cloth[0].position.y + clothShift;
    strip->clothTop_ = cloth[2].position.y + clothShift;

    // The bake: three periods from the strip's left end, then one period before the seam's end
    // and that end, each through its own scissor.
    const float period = kPeriod * strip->unit_, seamEnd = kSeamEnd * strip->unit_;
    const float seamStart = size.width - seamEnd;
    const float width = 4 * period + seamEnd;
    auto target =
        engine::RenderTexture::create(int(std::lround(width)), int(std::lround(size.height)));
    if (!target) return nullptr;
    const float scale = director->contentScaleFactor();
    auto& renderer = director->renderer();
    target->beginWithClear({0, 0, 0, 0});
    const struct {
        float from, to, shift;
    } windows[] = {{0, 3 * period, 0}, {3 * period, width, 3 * period - (seamStart - period)}};
    for (const auto& w : windows) {
        renderer.pushScissor({w.from * scale, 0, (w.to - w.from) * scale, size.height * scale});
        for (const auto& layer : layers) {
            layer->setPosition({size.width / 2 + w.shift, size.height / 2});
            target->visitNode(*layer);
        }
        renderer.popScissor();
    }
    target->end();
    strip->texture_ = target->texture();
    return strip;
}

void ShelfStrip::draw(engine::Renderer& renderer, const engine::Mat4& transform) {
    if (!texture_) return;
    const float scale =
        engine::Director::current() ? engine::Director::current()->contentScaleFactor() : 1.f;
    const float tw = float(texture_->pixelsWide()), th = float(texture_->pixelsHigh());
    const std::uint8_t opacity = displayedOpacity();
    const engine::Color4B colour{opacity, opacity, opacity, opacity};
    const bool opaque = opacity == 255;
    const engine::Size size = contentSize();
    const float period = kPeriod * unit_, seamEnd = kSeamEnd * unit_;
    const float seamStart = size.width - seamEnd;

    // A piece of the strip, x from `x0` to `x1` and rows `y0` to `y1`, drawn from the bake's
    // columns starting at `from` (points; the bake is bottom-up, as is the strip's space).
    auto piece = [&](float x0, float x1, float y0, float y1, float from, engine::BlendFunc blend) {
        if (x1 <= x0 || y1 <= y0) return;
        const float u0 = from * scale / tw, u1 = (from + x1 - x0) * scale / tw;
        const float v0 = y0 * scale / th, v1 = y1 * scale / th;
        const engine::V2F_C4B_T2F quad[4] = {{{x0, y0}, colour, u0, v0},
                                             {{x1, y0}, colour, u1, v0},
                                             {{x0, y1}, colour, u0, v1},
                                             {{x1, y1}, colour, u1, v1}};
        renderer.drawQuad(transform, quad, texture_.get(), blend);
    };
    const engine::BlendFunc blended = engine::BlendFunc::premultiplied();
    const engine::BlendFunc cloth = opaque ? engine::BlendFunc::opaque() : blended;
    // Row bands: the cloth, then the soft edges above and below it.
    const struct {
        float y0, y1;
        engine::BlendFunc blend;
    } rows[] = {{clothBottom_, clothTop_, cloth},
                {clothTop_, size.height, blended},
                {0, clothBottom_, blended}};
    for (const auto& row : rows) {
        // The strip's left end keeps its own first period; the rest repeat the middle one.
        for (float x = 0; x + 0.5f * period < seamStart; x += period) {
            piece(x, std::min(x + period, seamStart), row.y0, row.y1, x == 0 ? 0 : period,
                  row.blend);
        }
        piece(seamStart, size.width, row.y0, row.y1, 4 * period, row.blend);
    }
}

}  // namespace game
