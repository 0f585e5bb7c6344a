/*
 * Draws the pattern sprite and its children inside a scissor rectangle, worked out anew at each
 * visit from the sprite's world x and the screen's height.
 */
#include "game/workbench/OldPattern.h"

#include "engine/Director.h"
#include "engine/gl/GL.h"
#include "engine/textures/Texture2D.h"

namespace game {

namespace {

// Half of kWidth; the two must change together or the window is no longer centred on the sprite.
constexpr float kHalfWidth = 145;
constexpr float kWidth = 290;
constexpr float kHeight = 310;
constexpr float kBottom = 165;
constexpr float kReferenceHeight = 512;

}  // namespace

OldPattern::~OldPattern() {
    removeAllChildren(true);
}

std::shared_ptr<OldPattern> OldPattern::createWithTexture(
    std::shared_ptr<engine::Texture2D> texture) {
    auto sprite = std::make_shared<OldPattern>();
    if (texture) sprite->setTexture(std::move(texture));
    return sprite;
}

// The window's bottom stays 91 units below the screen's middle: with a unit of 1, a height of 568
// gives 165 + 28 = 193, and 480 gives 165 - 16 = 149.
engine::Rect OldPattern::clipWindow(float worldX, float screenHeight, bool tablet) {
    const float u = engine::idiomUnit(tablet);
    return {worldX - kHalfWidth * u, kBottom * u - (kReferenceHeight * u - screenHeight) / 2,
            kWidth * u, kHeight * u};
}

void OldPattern::visit(engine::Renderer& renderer, const engine::Mat4& parentTransform) {
    if (!isVisible()) return;
    auto* director = engine::Director::current();
    if (!director) {
        Sprite::visit(renderer, parentTransform);
        return;
    }
    const float worldX = parentTransform.transformPoint(position()).x;
    const engine::Rect window =
        clipWindow(worldX, director->winSize().height, director->isTablet());
    const float s = director->contentScaleFactor();
    // The scissor takes pixels, hence the content scale. The pop must follow the visit, or later
    // nodes would be clipped too.
    renderer.pushScissor(
        {window.origin.x * s, window.origin.y * s, window.size.width * s, window.size.height * s});
    Sprite::visit(renderer, parentTransform);
    renderer.popScissor();
}

}  // namespace game
