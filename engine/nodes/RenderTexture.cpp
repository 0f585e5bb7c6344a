#include "engine/nodes/RenderTexture.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/Texture2D.h"
#include "platform/log/Log.h"

namespace engine {

std::shared_ptr<RenderTexture> RenderTexture::create(int width, int height) {
    auto* director = Director::current();
    if (!director) return nullptr;
    const float scale = director->contentScaleFactor();
    const int pw = int(std::lround(width * scale)), ph = int(std::lround(height * scale));
    auto texture = Texture2D::createEmpty(pw, ph, director->glState());
    if (!texture) return nullptr;

    std::shared_ptr<RenderTexture> rt(new RenderTexture());
    rt->texture_ = texture;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &rt->framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, rt->framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name(), 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (!complete) {
        platform::log("Render texture of %dx%d points: the framebuffer is incomplete", width,
                      height);
        return nullptr;
    }
    rt->setContentSize({float(width), float(height)});
    // GL textures are bottom-up; the sprite flips to show it upright.
    rt->sprite_ = Sprite::createWithTexture(texture);
    rt->sprite_->setFlipY(true);
    rt->sprite_->setAnchorPoint({0, 0});
    rt->addChild(rt->sprite_);
    return rt;
}

RenderTexture::~RenderTexture() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
}

int RenderTexture::pixelsWide() const {
    return texture_->pixelsWide();
}
int RenderTexture::pixelsHigh() const {
    return texture_->pixelsHigh();
}

void RenderTexture::begin() {
    auto* director = Director::current();
    if (!director || drawing_) return;
    auto& renderer = director->renderer();
    renderer.flush();
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer_);
    glGetIntegerv(GL_VIEWPORT, previousViewport_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, texture_->pixelsWide(), texture_->pixelsHigh());
    const Size size = contentSize();
    renderer.pushProjection(Mat4::orthographic(0, size.width, 0, size.height, -1024, 1024));
    drawing_ = true;
}

void RenderTexture::beginWithClear(Color4F colour) {
    begin();
    if (!drawing_) return;
    glClearColor(colour.r, colour.g, colour.b, colour.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

void RenderTexture::end() {
    auto* director = Director::current();
    if (!director || !drawing_) return;
    auto& renderer = director->renderer();
    renderer.flush();
    renderer.popProjection();
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer_));
    glViewport(previousViewport_[0], previousViewport_[1], previousViewport_[2],
               previousViewport_[3]);
    drawing_ = false;
}

void RenderTexture::clear(Color4F colour) {
    beginWithClear(colour);
    end();
}

void RenderTexture::visitNode(Node& node) {
    auto* director = Director::current();
    if (!director || !drawing_) return;
    Mat4 parent;
    if (Node* p = node.parent()) parent = p->nodeToWorldTransform();
    node.visit(director->renderer(), parent);
}

std::optional<Image> RenderTexture::readPixels() {
    auto* director = Director::current();
    if (!director) return std::nullopt;
    director->renderer().flush();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    Image image;
    image.width = texture_->pixelsWide();
    image.height = texture_->pixelsHigh();
    image.pixels.resize(std::size_t(image.width) * image.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    image.flipVertically();
    image.premultiplied = true;
    return image;
}

bool RenderTexture::saveToFile(const std::string& path) {
    auto image = readPixels();
    if (!image || !image->savePNG(path)) {
        platform::log("Failed to save render texture to %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
