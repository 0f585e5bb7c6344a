/*
 * Keeps the pieces of a garment in the order they were added, finds the one under a touch and
 * draws their outlines off screen. Drawing goes through drawIntoCleared, which sets up a temporary
 * framebuffer and runs a callback; the callback asks each piece for a full-size node, and drawNode
 * passes that node's sprites to renderSprite.
 */
#include "game/garments/Garment.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/gl/DrawingDone.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/Texture2D.h"
#include "game/garments/GarmentMask.h"
#include "game/garments/GarmentPiece.h"
#include "game/render/QKRenderUtils.h"
#include "platform/log/Log.h"

namespace game {

namespace {

// Centred and as large as the window, so that points inside the garment match window points.
void fillWindow(engine::Node& garment) {
    const engine::Size w = engine::screenSize();
    garment.setAnchorPoint({0.5f, 0.5f});
    garment.setContentSize(w);
    garment.setPosition({w.width / 2, w.height / 2});
}

}  // namespace

Garment::~Garment() {
    removeAllChildren(true);
}

void Garment::initWithPattern(std::shared_ptr<engine::Texture2D> pattern) {
    pieces_.clear();
    pattern_ = std::move(pattern);
    fillWindow(*this);
}

std::shared_ptr<GarmentPiece> Garment::pieceAtPosition(engine::Vec2 world) const {
    for (const auto& piece : pieces_) {
        // A piece tests points in its parent's space, and parents can differ between pieces, so
        // the point is converted for each one. A piece without a parent gets it unchanged.
        const engine::Node* holder = piece->parent();
        const engine::Vec2 p = holder ? holder->convertToNodeSpace(world) : world;
        if (piece->containsPoint(p)) return piece;
    }
    return nullptr;
}

void Garment::setTextureOffsets(GarmentPiece& piece, engine::Vec2 offset) {
    for (GarmentMask* mask : {piece.upper().get(), piece.middle().get(), piece.lower().get()}) {
        if (!mask) continue;
        mask->setTextureOffsetX(offset.x);
        mask->setTextureOffsetY(offset.y);
    }
}

void Garment::renderSprite(engine::Sprite& sprite, const engine::Texture2D& texture,
                           GLenum blendSrc, GLenum blendDst) {
    auto* d = engine::Director::current();
    engine::V2F_C4B_T2F q[4];
    // A sprite without a texture or a quad is skipped before any state is touched, so push and pop
    // stay paired.
    if (!d || !sprite.texture() || !sprite.quad(q)) return;
    auto& renderer = d->renderer();
    renderer.pushMatrix();
    renderer.multMatrix(sprite.nodeToWorldTransform());
    QKRenderUtils::Vertex quad[4];
    QKRenderUtils::stripFromQuad(q, quad);
    auto shader = QKRenderUtils::shader(QKRenderUtils::kDressingRoomSimple);
    QKRenderUtils::prepareForRenderWithShader(shader, blendSrc, blendDst);
    QKRenderUtils::bindTextureToFBO(texture);
    QKRenderUtils::bindTexture(sprite.texture()->name(), 0);
    QKRenderUtils::setupVertices(quad, sizeof(QKRenderUtils::Vertex));
    QKRenderUtils::setupTexCoords(quad, sizeof(QKRenderUtils::Vertex), 1);
    if (shader) glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    QKRenderUtils::restoreState();
    renderer.popMatrix();
}

void Garment::drawIntoCleared(const engine::Texture2D& texture, const std::function<void()>& draw) {
    // Quads still queued belong to the framebuffer bound now and have to be drawn before it
    // changes.
    if (auto* d = engine::Director::current()) d->renderer().flush();
    texture.contentChanged();
    GLint framebuffer = 0, unit = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    engine::bindFramebuffer(fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.name(), 0);
    GLfloat clear[4];
    // The clear colour is global GL state, so it is put back right after this clear to
    // transparent.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    draw();
    glActiveTexture(GLenum(unit));
    // The old framebuffer is bound again before the temporary one is deleted; deleting a bound
    // framebuffer resets the binding to zero.
    engine::bindFramebuffer(GLuint(framebuffer));
    glDeleteFramebuffers(1, &fbo);
}

void Garment::drawNode(engine::Node& node, const engine::Texture2D& texture) {
    // Only direct children are drawn, which suits the nodes of fullSizeSpriteWithSize: three
    // sprites and nothing deeper.
    for (const auto& child : node.children()) {
        if (auto* sprite = dynamic_cast<engine::Sprite*>(child.get())) {
            renderSprite(*sprite, texture, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
    }
}

void Garment::renderToTexture(const engine::Texture2D& texture) {
    // The base size is empty, so a garment drawn through this method needs its own garmentSize().
    const engine::Size size = garmentSize();
    drawIntoCleared(texture, [&] {
        for (const auto& piece : pieces_) {
            // A piece that lacks art returns no node and is left out; the others are still drawn.
            if (auto node = piece->fullSizeSpriteWithSize(size)) drawNode(*node, texture);
        }
    });
}

}  // namespace game
