#include "game/workbench/ShelfItemDecorationFlat.h"

#include "engine/Director.h"
#include "engine/textures/SpriteFrame.h"
#include "engine/textures/Texture2D.h"
#include "game/render/QKRenderUtils.h"
#include "platform/log/Log.h"

namespace game {

std::shared_ptr<ShelfItemDecorationFlat> ShelfItemDecorationFlat::create(
    const std::string& name, const std::shared_ptr<ShelfRoom>& room) {
    auto item = std::make_shared<ShelfItemDecorationFlat>();
    item->initWithName(name, room);
    return item;
}

std::shared_ptr<ShelfItemDecoration> ShelfItemDecorationFlat::makeSibling() const {
    return create(thumbName(), room());
}

void ShelfItemDecorationFlat::dragEndedOnTarget() {
    settleOnBoard(true);
}

void ShelfItemDecorationFlat::renderOntoTexture(const engine::Texture2D& target) {
    auto* director = engine::Director::current();
    if (!director) return;
    const auto frame = displayFrame();
    if (!frame || !frame->texture) {
        platform::logWarning("Game", "Flat decoration %s has no frame to draw",
                             thumbName().c_str());
        return;
    }
    const auto& source = *frame->texture;
    const float scale = director->contentScaleFactor();
    const float targetHeight = target.contentSize(scale).height;
    const float pixelsWide = static_cast<float>(source.pixelsWide());
    const float pixelsHigh = static_cast<float>(source.pixelsHigh());
    // The frame's upright size; a frame stored turned covers it transposed in the atlas.
    const engine::Size upright = frame->rect.size;
    const engine::Size stored =
        frame->rotated ? engine::Size(upright.height, upright.width) : upright;
    const engine::Rect texCoords(
        frame->rect.origin.x * scale / pixelsWide, frame->rect.origin.y * scale / pixelsHigh,
        stored.width * scale / pixelsWide, stored.height * scale / pixelsHigh);

    auto& renderer = director->renderer();
    renderer.pushMatrix();
    // The target's rows run down from its top, so the decoration is placed upside down in it
    // and its clockwise turn on screen is an anticlockwise one here.
    renderer.translate(position().x, targetHeight - position().y);
    renderer.scale(scaleX(), scaleY());
    renderer.rotateZ(-rotation());
    // A trimmed frame's drawn part sits off the centre.
    renderer.translate(frame->offset.x, -frame->offset.y);
    const auto shader = QKRenderUtils::shader(QKRenderUtils::kFlatDecorationShader);
    if (frame->rotated) {
        QKRenderUtils::renderTexture(
            source, target, texCoords,
            {-stored.width / 2, -stored.height / 2, stored.width, stored.height}, -90, shader,
            GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        QKRenderUtils::renderTexture(
            source, target, texCoords,
            {-upright.width / 2, -upright.height / 2, upright.width, upright.height}, 0, shader,
            GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    renderer.popMatrix();
}

}  // namespace game
