#include "game/render/PatternTextures.h"

#include <map>

#include "engine/Director.h"
#include "engine/textures/SpriteFrameCache.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"
#include "game/render/QKFileUtils.h"
#include "game/render/QKRenderUtils.h"
#include "platform/log/Log.h"

namespace game {

namespace {

// A transparent texture the size of the bundle's blank pattern. The blank is decoded the first
// time only, for its size: the patterns of every later game start from a texture made empty.
std::shared_ptr<engine::Texture2D> blankPattern(engine::Director& director) {
    static std::map<std::string, engine::Size> pixelSizes;
    const std::string blank = QKFileUtils::fullName("emptyTexture.pvr.ccz");
    if (blank.empty()) return nullptr;
    const std::string path = engine::TextureCache::fullPath(blank);
    if (const auto known = pixelSizes.find(path); known != pixelSizes.end()) {
        const float scale = director.contentScaleFactor();
        return QKRenderUtils::createEmptyTextureWithSize(
            {known->second.width / scale, known->second.height / scale});
    }
    auto image = engine::TextureCache::readImage(path);
    if (!image) return nullptr;
    pixelSizes[path] = {float(image->width), float(image->height)};
    return engine::Texture2D::fromImage(std::move(*image), director.glState());
}

}  // namespace

std::shared_ptr<engine::Texture2D> PatternTextures::plainColour(const std::string& colour) {
    auto* director = engine::Director::current();
    if (!director) {
        platform::logWarning("Game", "No director: no pattern of %s", colour.c_str());
        return nullptr;
    }
    // The sheet stays in the frame cache: the workbench shows the same swatches.
    auto& frames = director->spriteFrameCache();
    const std::string sheet = QKFileUtils::fullName(colour + ".plist");
    if (sheet.empty()) {
        platform::logWarning("Game", "No colour sheet %s.plist in the bundle", colour.c_str());
    } else {
        frames.addSpriteFramesWithFile(sheet);
    }
    const auto swatch = frames.spriteFrameByName(colour + ".png");

    // A new texture each time: every garment gets a pattern of its own to paint on.
    auto texture = blankPattern(*director);
    if (!texture) {
        platform::logWarning("Game", "No blank pattern texture for %s", colour.c_str());
        return nullptr;
    }
    if (!swatch || !swatch->texture) {
        platform::logWarning("Game", "No colour %s: its pattern stays blank", colour.c_str());
        return texture;
    }
    // Two squares of the pattern's width, one over the other: the blank texture is twice as
    // tall as it is wide.
    const float side = texture->contentSize(director->contentScaleFactor()).width;
    const auto shader = QKRenderUtils::shader(QKRenderUtils::kDefaultShader);
    for (const float y : {0.f, side}) {
        QKRenderUtils::renderTexture(*swatch->texture, *texture, {0, 0, 1, 1}, {0, y, side, side},
                                     0, shader, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    return texture;
}

}  // namespace game
