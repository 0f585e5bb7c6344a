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
    rt->target_ = RenderTarget::create(*texture);
    if (!rt->target_) return nullptr;
    {
        GLStateGuard keep;
        rt->target_->bind();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    rt->setContentSize({float(width), float(height)});
    // GL textures are bottom-up; the sprite flips to show it upright.
    rt->sprite_ = Sprite::createWithTexture(texture);
    rt->sprite_->setFlipY(true);
    rt->sprite_->setAnchorPoint({0, 0});
    rt->addChild(rt->sprite_);
    return rt;
}

RenderTexture::~RenderTexture() = default;

int RenderTexture::pixelsWide() const {
    return texture_->pixelsWide();
}
int RenderTexture::pixelsHigh() const {
    return texture_->pixelsHigh();
}

void RenderTexture::begin() {
    auto* director = Director::current();
    if (!director || drawing_) return;
    // Drawn with nothing else under way, and waited for in end(): the software renderer keeps
    // each finished batch of drawing, with what it drew into and read from, until its slot is
    // taken for new drawing, lowest free slot first, and grows a new slot whenever all are busy.
    // Drawn beside a frame still under way, a texture's drawing took a slot of its own: one more
    // for good (the road's peak memory jumped by a fifth to a half in some runs), which went on
    // claiming the texture.
    glFinish();
    auto& renderer = director->renderer();
    renderer.beginOffscreen();
    drawing_.emplace();
    texture_->contentChanged();
    target_->bind();
    const Size size = contentSize();
    renderer.pushProjection(Mat4::orthographic(0, size.width, 0, size.height, -1024, 1024));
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
    renderer.popProjection();
    renderer.endOffscreen();
    drawing_.reset();
    glFinish();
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
    GLStateGuard keep;
    return target_->readPixels();
}

bool RenderTexture::saveToFile(const std::string& path) {
    auto image = readPixels();
    if (!image || !image->savePNG(path)) {
        platform::logWarning("Engine", "Failed to save render texture to %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
