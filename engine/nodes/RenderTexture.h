#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/gl/GLStateGuard.h"
#include "engine/gl/RenderTarget.h"
#include "engine/nodes/Node.h"
#include "engine/textures/Image.h"

namespace engine {

class Sprite;
class Texture2D;

// An offscreen picture nodes can be drawn into. Between begin() and end() everything visited
// lands in the texture, with the texture's own viewport and projection (one point per point,
// origin bottom left); end() puts back the GL state it found. The texture is
// shown by sprite(), which is a child of this node.
class RenderTexture : public Node {
public:
    // `width` x `height` points; null, with a log line, when no framebuffer can be made.
    static std::shared_ptr<RenderTexture> create(int width, int height);
    ~RenderTexture() override;

    void begin();
    void beginWithClear(Color4F clear);
    void end();
    void clear(Color4F colour);
    // Draws `node` (with its own transform) into the texture; call between begin and end.
    void visitNode(Node& node);

    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    int pixelsWide() const;
    int pixelsHigh() const;

    // The texture's pixels, top row first, premultiplied as drawn.
    std::optional<Image> readPixels();
    // Saves with straight alpha as PNG; logs and answers false on failure.
    bool saveToFile(const std::string& path);

private:
    RenderTexture() = default;

    std::shared_ptr<Texture2D> texture_;
    std::shared_ptr<Sprite> sprite_;
    std::unique_ptr<RenderTarget> target_;
    // Set between begin() and end().
    std::optional<GLStateGuard> drawing_;
};

}  // namespace engine
