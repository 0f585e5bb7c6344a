#pragma once

#include <string>

#include "engine/Director.h"
#include "engine/base/Geometry.h"
#include "engine/textures/Image.h"
#include "engine/textures/SpriteFrame.h"
#include "engine/textures/SpriteFrameCache.h"
#include "engine/textures/Texture2D.h"

namespace testsupport {

// A picture of `width` x `height` pixels, all of one colour.
inline engine::Image solidImage(int width, int height, engine::Color4B colour) {
    engine::Image image;
    image.width = width;
    image.height = height;
    image.pixels.reserve(std::size_t(width) * std::size_t(height) * 4);
    for (int i = 0; i < width * height; ++i) {
        image.pixels.insert(image.pixels.end(), {colour.r, colour.g, colour.b, colour.a});
    }
    return image;
}

// A frame of one colour in the director's frame cache under `name`, its own texture of `size`
// points (at content scale 1), standing in for art of that size.
inline void addPlainFrame(engine::Director& director, const std::string& name, engine::Size size,
                          engine::Color4B colour) {
    auto texture = engine::Texture2D::fromImage(
        solidImage(int(size.width), int(size.height), colour), director.glState());
    director.spriteFrameCache().addSpriteFrame(
        engine::SpriteFrame::create(texture, {0, 0, size.width, size.height}), name);
}

}  // namespace testsupport
