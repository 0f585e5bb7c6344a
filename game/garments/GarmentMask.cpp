/*
 * Draws a garment part as a pattern seen through the shape of a sprite frame. For each draw the
 * part's place in the garment is turned into a rectangle on the pattern, and both sets of texture
 * coordinates go to the mask shader with one quad. Nothing is cached, so moving or stretching a
 * part takes effect at the next draw.
 */
#include "game/garments/GarmentMask.h"

#include "engine/Director.h"
#include "engine/textures/Texture2D.h"
#include "game/render/QKRenderUtils.h"
#include "platform/log/Log.h"

namespace game {

std::shared_ptr<GarmentMask> GarmentMask::initWithSpriteFrameName(
    const std::string& frameName, std::shared_ptr<engine::Texture2D> pattern) {
    auto* director = engine::Director::current();
    if (!director) return nullptr;
    auto frame = director->spriteFrameCache().spriteFrameByName(frameName);
    if (!frame) {
        platform::logWarning("Game", "Garment mask: no sprite frame %s", frameName.c_str());
        return nullptr;
    }
    if (!pattern) {
        platform::logWarning("Game", "Garment mask %s: no pattern", frameName.c_str());
        return nullptr;
    }
    auto mask = createWithPattern(std::move(pattern));
    mask->setDisplayFrame(std::move(frame));
    return mask;
}

// A null pattern is accepted here and makes draw() do nothing, unlike in initWithSpriteFrameName,
// which refuses it.
std::shared_ptr<GarmentMask> GarmentMask::createWithPattern(
    std::shared_ptr<engine::Texture2D> pattern) {
    auto mask = std::make_shared<GarmentMask>();
    mask->pattern_ = std::move(pattern);
    mask->shaderMask_ = QKRenderUtils::shader(QKRenderUtils::kDressingRoomMask);
    return mask;
}

GarmentMask::PatternRect GarmentMask::patternCoordinates() const {
    engine::V2F_C4B_T2F q[4];
    if (!quad(q)) return {0, 0, 0, 0};
    return patternCoordinates(q);
}

GarmentMask::PatternRect GarmentMask::patternCoordinates(const engine::V2F_C4B_T2F q[4]) const {
    auto* director = engine::Director::current();
    // Without a pattern there is no size to divide by, so the rectangle is empty.
    if (!director || !pattern_) return {0, 0, 0, 0};
    const engine::Size win = director->winSize();
    const engine::Size patternSize = pattern_->contentSize(director->contentScaleFactor());
    const bool tablet = director->isTablet();
    const float d = tablet ? 336.f : 168.f;
    // On tablets half the window height beyond 960 is taken off as well: a height of 1024 gives
    // 32.
    const float e = tablet ? (win.height - 960.f) / 2 : 0.f;

    // Positions inside the garment only: where the garment stands and how the piece is scaled
    // do not move the pattern against the cloth.
    float x = position().x - contentSize().width * anchorPoint().x;
    float y = position().y - contentSize().height * anchorPoint().y;
    if (const engine::Node* piece = parent()) {
        x += piece->position().x - piece->contentSize().width * piece->anchorPoint().x;
        y += piece->position().y - piece->contentSize().height * piece->anchorPoint().y;
    }
    const float xl = q[0].position.x, yb = q[0].position.y;
    const float qw = q[1].position.x - q[0].position.x;
    const float qh = q[2].position.y - q[0].position.y;
    const float pw = patternSize.width, ph = patternSize.height;

    PatternRect r{};
    r.uLeft = ((pw - win.width) / 2 + x + xl + textureOffsetX_) / pw;
    // The pattern is centred on the window, and v runs down from its top, so the quad's top edge
    // is measured from the window's top.
    r.vTop = ((ph - win.height) / 2 - d - e + win.height - (y + yb + qh) + textureOffsetY_) / ph;
    r.uRight = r.uLeft + qw * scaleX() / pw;
    // The top edge ignores the scale and the bottom edge follows it. On a pattern 512 high, a quad
    // of 100 covers 100/512 at scale 1 and 150/512 at scale 1.5: more cloth, not stretched cloth.
    r.vBottom = r.vTop + qh * scaleY() / ph;
    return r;
}

void GarmentMask::draw(engine::Renderer& renderer, const engine::Mat4& transform) {
    engine::V2F_C4B_T2F q[4];
    if (!pattern_ || !texture() || !shaderMask_ || !quad(q)) return;
    const PatternRect p = patternCoordinates(q);
    // The cut's own corners (bottom left, bottom right, top left, top right), with the same
    // corners over the pattern.
    const float pu[4] = {p.uLeft, p.uRight, p.uLeft, p.uRight};
    // Corners 0 and 1 are the lower ones and so take the larger v.
    const float pv[4] = {p.vBottom, p.vBottom, p.vTop, p.vTop};
    engine::V2F_T2F_T2F corners[4];
    for (int i = 0; i < 4; ++i) {
        corners[i] = {q[i].position, pu[i], pv[i], q[i].u, q[i].v};
    }
    renderer.drawQuad(transform, corners, shaderMask_, *pattern_, *texture());
}

}  // namespace game
