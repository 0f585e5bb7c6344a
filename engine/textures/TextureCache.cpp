#include "engine/textures/TextureCache.h"

#include "platform/app/Services.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace engine {

namespace {
TextureCache::PathResolver& resolverSlot() {
    static TextureCache::PathResolver resolver;
    return resolver;
}
TextureCache::ImageReader& readerSlot() {
    static TextureCache::ImageReader reader;
    return reader;
}
}  // namespace

void TextureCache::setPathResolver(PathResolver resolver) { resolverSlot() = std::move(resolver); }

void TextureCache::setImageReader(ImageReader reader) { readerSlot() = std::move(reader); }

std::optional<Image> TextureCache::readImage(const std::string& path) {
    if (const auto& reader = readerSlot()) return reader(path);
    return Image::load(path);
}

std::string TextureCache::fullPath(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    if (const auto& resolver = resolverSlot()) return resolver(name);
    if (auto* files = platform::Services::current().files) return files->bundleFile(name);
    return name;
}

std::shared_ptr<Texture2D> TextureCache::addImage(const std::string& name) {
    if (auto found = textureForKey(name)) return found;
    auto image = readImage(fullPath(name));
    if (!image) {
        platform::log("Failed to load texture %s", name.c_str());
        return nullptr;
    }
    return addImage(name, std::move(*image));
}

std::shared_ptr<Texture2D> TextureCache::addImage(const std::string& key, Image image) {
    auto texture = Texture2D::fromImage(std::move(image), state_);
    if (texture) textures_[key] = texture;
    return texture;
}

std::shared_ptr<Texture2D> TextureCache::textureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    textures_.erase(key);
}

void TextureCache::removeUnusedTextures() {
    std::erase_if(textures_, [](const auto& entry) { return entry.second.use_count() == 1; });
}

}  // namespace engine
