#include "engine/nodes/Sprite.h"

#include "engine/Director.h"
#include "engine/gl/Renderer.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"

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

std::shared_ptr<Sprite> Sprite::create(const std::string& fileName) {
    auto* director = Director::current();
    if (!director) return nullptr;
    auto texture = director->textureCache().addImage(fileName);
    if (!texture) return nullptr;
    return createWithTexture(std::move(texture));
}

std::shared_ptr<Sprite> Sprite::createWithTexture(std::shared_ptr<Texture2D> texture) {
    if (!texture) return nullptr;
    const Size size = texture->contentSize(contentScale());
    return createWithTexture(std::move(texture), {0, 0, size.width, size.height});
}

std::shared_ptr<Sprite> Sprite::createWithTexture(std::shared_ptr<Texture2D> texture, Rect rect) {
    auto sprite = std::make_shared<Sprite>();
    sprite->setTexture(std::move(texture), rect);
    return sprite;
}

void Sprite::setTexture(std::shared_ptr<Texture2D> texture, Rect rect) {
    texture_ = std::move(texture);
    rect_ = rect;
    setContentSize(rect.size);
}

void Sprite::draw(Renderer& renderer, const Mat4& transform) {
    if (!texture_) return;
    const float scale = contentScale();
    const float texW = static_cast<float>(texture_->pixelsWide());
    const float texH = static_cast<float>(texture_->pixelsHigh());
    float left = rect_.origin.x * scale / texW;
    float right = (rect_.origin.x + rect_.size.width) * scale / texW;
    // Images are uploaded top row first, so v = 0 is the image's top.
    float top = rect_.origin.y * scale / texH;
    float bottom = (rect_.origin.y + rect_.size.height) * scale / texH;
    if (flipX_) std::swap(left, right);
    if (flipY_) std::swap(top, bottom);

    const float a = opacity() / 255.f;
    const Color4B c{static_cast<std::uint8_t>(color().r * a + 0.5f),
                    static_cast<std::uint8_t>(color().g * a + 0.5f),
                    static_cast<std::uint8_t>(color().b * a + 0.5f), opacity()};
    const Size s = contentSize();
    const V2F_C4B_T2F quad[4] = {{{0, 0}, c, left, bottom},
                                 {{s.width, 0}, c, right, bottom},
                                 {{0, s.height}, c, left, top},
                                 {{s.width, s.height}, c, right, top}};
    renderer.drawQuad(transform, quad, texture_.get());
}

}  // namespace engine
