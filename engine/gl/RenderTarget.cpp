/*
 * Attaches a texture to a framebuffer, to draw into it and read it back. create() leaves the GL
 * bindings as it found them, while bind() and readPixels() leave this framebuffer bound. A target
 * notes the texture's size when made and does not keep the Texture2D alive.
 */
#include "engine/gl/RenderTarget.h"

#include "engine/gl/DrawingDone.h"
#include "engine/gl/GLStateGuard.h"
#include "engine/textures/Texture2D.h"
#include "platform/log/Log.h"

namespace engine {

std::unique_ptr<RenderTarget> RenderTarget::create(const Texture2D& texture) {
    // Made to be drawn into: what showed the texture must be drawn again.
    texture.contentChanged();
    // Declared before `target`, so on failure the target's framebuffer is deleted first and the
    // guard then binds the earlier one again.
    GLStateGuard keep;
    std::unique_ptr<RenderTarget> target(new RenderTarget());
    target->width_ = texture.pixelsWide();
    target->height_ = texture.pixelsHigh();
    glGenFramebuffers(1, &target->framebuffer_);
    bindFramebuffer(target->framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.name(), 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        platform::logWarning("Engine", "Cannot render into a texture of %dx%d pixels",
                             target->width_, target->height_);
        return nullptr;
    }
    return target;
}

RenderTarget::~RenderTarget() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
}

void RenderTarget::bind() const {
    bindFramebuffer(framebuffer_);
    glViewport(0, 0, width_, height_);
}

Image RenderTarget::readPixels() const {
    bindFramebuffer(framebuffer_);
    Image image;
    image.width = width_;
    image.height = height_;
    image.pixels.resize(std::size_t(width_) * height_ * 4);
    // Rows without padding, as the buffer is sized for: under an alignment of 8, a row of 3 pixels
    // would take 16 bytes instead of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    finishDrawing();  // a read-back ends a batch of drawing: it ends here instead
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    // GL delivers the bottom row first.
    image.flipVertically();
    image.premultiplied = true;
    return image;
}

}  // namespace engine
