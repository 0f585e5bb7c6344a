/*
 * Builds a frame for an untrimmed, unrotated piece of a texture, so its original size equals the
 * rect's.
 */
#include "engine/textures/SpriteFrame.h"

namespace engine {

std::shared_ptr<SpriteFrame> SpriteFrame::create(std::shared_ptr<Texture2D> texture, Rect rect) {
    auto frame = std::make_shared<SpriteFrame>();
    frame->texture = std::move(texture);
    frame->rect = rect;
    frame->originalSize = rect.size;
    return frame;
}

}  // namespace engine
