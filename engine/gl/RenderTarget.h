#pragma once

#include <memory>
#include <optional>

#include "engine/gl/GL.h"
#include "engine/textures/Image.h"

namespace engine {

class Texture2D;

// A framebuffer drawing into a texture: the one way the engine and the game render to a
// texture. It does not restore what was bound before; a GLStateGuard around its use does.
class RenderTarget {
public:
    // Null, with a log line, when the texture cannot be drawn into.
    static std::unique_ptr<RenderTarget> create(const Texture2D& texture);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Binds the framebuffer, with a viewport over the whole texture.
    void bind() const;
    // The texture's pixels as they are now, top row first, premultiplied as drawn. Leaves the
    // framebuffer bound.
    Image readPixels() const;

    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }

private:
    RenderTarget() = default;

    GLuint framebuffer_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace engine
