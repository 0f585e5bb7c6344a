#include "game/render/QKFileUtils.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Director.h"
#include "engine/base/Mat4.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/textures/Texture2D.h"
#include "platform/app/DeviceProfile.h"
#include "platform/app/Services.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace game {

namespace {

struct SplitName {
    std::string base;       // without its extensions
    std::string extension;  // without the dot; "" when the name has none
};

// The extension is the text after the last dot of the last path part; the base loses that
// extension and then one more.
SplitName split(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t partStart = slash == std::string::npos ? 0 : slash + 1;
    auto lastDot = [&](const std::string& text) {
        const std::size_t dot = text.rfind('.');
        return dot == std::string::npos || dot < partStart ? std::string::npos : dot;
    };
    SplitName out;
    const std::size_t dot = lastDot(name);
    if (dot == std::string::npos) {
        out.base = name;
        return out;
    }
    out.extension = name.substr(dot + 1);
    if (out.extension == "ccz") out.extension = "pvr.ccz";
    if (out.extension == "gz") out.extension = "pvr.gz";
    out.base = name.substr(0, dot);
    if (const std::size_t second = lastDot(out.base); second != std::string::npos) {
        out.base.resize(second);
    }
    return out;
}

std::string join(const SplitName& name, const std::string& suffix) {
    return name.base + suffix + (name.extension.empty() ? "" : "." + name.extension);
}

// Tablet art is twice the phone size in points, so a standard tablet can fall back on the
// high-resolution phone art.
std::vector<std::string> suffixesForDevice() {
    const platform::DeviceProfile* device = platform::Services::current().device;
    const bool tablet = device && device->isTablet;
    float scale = device ? float(device->scale) : 1.f;
    if (const engine::Director* director = engine::Director::current()) {
        scale = director->contentScaleFactor();
    }
    if (scale == 1.f)
        return tablet ? std::vector<std::string>{"-ipad", "-hd", ""} : std::vector<std::string>{""};
    if (scale == 2.f)
        return tablet ? std::vector<std::string>{"-hd2", "-ipad", "-hd", ""}
                      : std::vector<std::string>{"-hd", ""};
    return {};
}

// The suffix of the best variant in the bundle, if any.
std::optional<std::string> bestSuffix(const std::string& name) {
    for (const std::string& suffix : suffixesForDevice()) {
        const std::string path = QKFileUtils::fullPathForFile(name, suffix);
        if (!path.empty() && platform::Files::exists(path)) return suffix;
    }
    return std::nullopt;
}

std::shared_ptr<engine::Texture2D> textureFromFile(const std::string& path) {
    engine::Director* director = engine::Director::current();
    if (!director) {
        platform::logWarning("Game", "Cannot make a texture from %s: no director", path.c_str());
        return nullptr;
    }
    auto image = engine::Image::load(path);
    if (!image) return nullptr;
    return engine::Texture2D::fromImage(std::move(*image), director->glState());
}

}  // namespace

std::string QKFileUtils::fullName(const std::string& name) {
    const auto suffix = bestSuffix(name);
    return suffix ? join(split(name), *suffix) : std::string();
}

std::int32_t QKFileUtils::resolutionForFile(const std::string& name) {
    const auto suffix = bestSuffix(name);
    return suffix ? resolutionForSuffix(*suffix) : 0;
}

std::int32_t QKFileUtils::resolutionForSuffix(const std::string& suffix) {
    if (suffix.empty()) return 1;
    if (suffix == "-hd") return 2;
    if (suffix == "-ipad") return 5;
    if (suffix == "-hd2") return 6;
    return 0;
}

std::string QKFileUtils::fullPathForFile(const std::string& name, const std::string& suffix) {
    const platform::Files* files = platform::Services::current().files;
    if (!files) return {};
    return files->bundleFile(join(split(name), suffix));
}

std::shared_ptr<engine::Texture2D> QKFileUtils::textureWithName(const std::string& name) {
    const std::string resolved = fullName(name);
    const platform::Files* files = platform::Services::current().files;
    if (resolved.empty() || !files) {
        platform::logWarning("Game", "No image %s in the bundle", name.c_str());
        return nullptr;
    }
    return textureFromFile(files->bundleFile(resolved));
}

std::shared_ptr<engine::Texture2D> QKFileUtils::loadTextureFromFile(const std::string& fileName) {
    const platform::Files* files = platform::Services::current().files;
    if (!files) return nullptr;
    const std::string path = files->documentsFile(fileName);
    if (!platform::Files::exists(path)) return nullptr;
    return textureFromFile(path);
}

std::shared_ptr<engine::Sprite> QKFileUtils::spriteWithSpriteFrameName(const std::string& name) {
    // A photo print's full-size image is a documents file; a bundle print's is a frame.
    if (auto texture = loadTextureFromFile(name)) {
        return engine::Sprite::createWithTexture(std::move(texture));
    }
    return engine::Sprite::createWithSpriteFrameName(name);
}

void QKFileUtils::saveImage(const engine::Image& image, const std::string& fileName) {
    const platform::Files* files = platform::Services::current().files;
    const std::string path = files ? files->documentsFile(fileName) : fileName;
    // The write's own answer counts: a file left at the path may be an older one.
    if (!files || !image.savePNG(path)) {
        platform::logWarning("Game", "Failed to save texture to file: %s", path.c_str());
    }
}

std::optional<engine::Image> QKFileUtils::createUIImageFromNode(engine::Node& node) {
    engine::Director* director = engine::Director::current();
    if (!director) {
        platform::logWarning("Game", "Cannot draw a node into an image: no director");
        return std::nullopt;
    }
    const engine::Vec2 position = node.position();
    const engine::Vec2 anchor = node.anchorPoint();
    node.setPosition({0, 0});
    node.setAnchorPoint({0, 0});
    // At two pixels per point the node is drawn at half scale into a texture of half its
    // size in points: one pixel per point of the node either way.
    const bool halve = director->contentScaleFactor() == 2.f;
    const float factor = halve ? 0.5f : 1.f;
    const float scaleX = node.scaleX(), scaleY = node.scaleY();
    if (halve) {
        node.setScaleX(scaleX * 0.5f);
        node.setScaleY(scaleY * 0.5f);
    }
    const engine::Size size = node.contentSize();
    const auto target = engine::RenderTexture::create(int(std::floor(size.width * factor)),
                                                      int(std::floor(size.height * factor)));
    std::optional<engine::Image> image;
    if (target) {
        target->begin();
        // Drawn with its own transform only, wherever it sits in a scene.
        node.visit(director->renderer(), engine::Mat4());
        target->end();
        image = target->readPixels();
    }
    node.setPosition(position);
    node.setAnchorPoint(anchor);
    if (halve) {
        node.setScaleX(scaleX);
        node.setScaleY(scaleY);
    }
    if (!image)
        platform::logWarning("Game", "Failed to draw a node of %gx%g points into an image",
                             double(size.width), double(size.height));
    return image;
}

CollisionInfoStruct QKFileUtils::collisionMapFromImage(const engine::Image& image) {
    CollisionInfoStruct mask;
    if (image.width <= 0 || image.height <= 0) return mask;
    // Our images are sized in pixels already: one cell per pixel.
    mask.width = image.width;
    mask.height = image.height;
    const std::size_t cells = std::size_t(image.width) * std::size_t(image.height);
    mask.collisionMap.assign(cells, 0);
    const std::size_t readable = std::min(cells, image.pixels.size() / 4);
    for (std::size_t i = 0; i < readable; ++i) {
        if (image.pixels[i * 4 + 3] != 0) mask.collisionMap[i] = 1;
    }
    return mask;
}

}  // namespace game
