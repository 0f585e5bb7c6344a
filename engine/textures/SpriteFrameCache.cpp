/*
 * Keeps sprite frames by name and, for each sheet, the list of names it added. Loading a sheet
 * file goes through the shared sheet reader for the records and the texture cache for the atlas,
 * then to addSpriteFrames, which drops frames outside the atlas and converts pixels to points. A
 * sheet's list may name frames that have since been removed, and comparing the list with the
 * frames tells whether the sheet must be read again. The reader has to be set before a sheet file
 * is loaded.
 */
#include "engine/textures/SpriteFrameCache.h"

#include <algorithm>

#include "engine/textures/TextureCache.h"
#include "platform/log/Log.h"

namespace engine {

namespace {
// One reader serves all caches. As a function-local static it is built on first use, so setting it
// does not depend on the order of static initialisation.
SpriteFrameCache::SheetReader& readerSlot() {
    static SpriteFrameCache::SheetReader reader;
    return reader;
}

// A dot before the last slash belongs to a directory: "ui/menu.plist" becomes "ui/menu.png", while
// "v1.2/menu" becomes "v1.2/menu.png".
std::string replaceExtension(const std::string& name, const std::string& ext) {
    const auto slash = name.rfind('/');
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + ext;
    return name.substr(0, dot) + ext;
}
}  // namespace

void SpriteFrameCache::setSheetReader(SheetReader reader) {
    readerSlot() = std::move(reader);
}

const SpriteFrameCache::SheetReader& SpriteFrameCache::sheetReader() {
    return readerSlot();
}

namespace {

// Compares in atlas pixels, before any scaling, and a frame may touch the edge. A rotated 40x20
// frame at x 80 fits a 100-pixel-wide atlas, since it covers only 20 pixels across.
bool liesInside(const SpriteSheetFrame& f, const Texture2D& texture) {
    // A rotated frame stands turned in the atlas: its width runs down.
    const float w = f.rotated ? f.rect.size.height : f.rect.size.width;
    const float h = f.rotated ? f.rect.size.width : f.rect.size.height;
    return f.rect.origin.x >= 0 && f.rect.origin.y >= 0 &&
           f.rect.origin.x + w <= float(texture.pixelsWide()) &&
           f.rect.origin.y + h <= float(texture.pixelsHigh());
}

}  // namespace

void SpriteFrameCache::addSpriteFrames(const SpriteSheet& sheet, std::shared_ptr<Texture2D> texture,
                                       const std::string& sheetName) {
    // The entry is made even when no frame is kept, so such a sheet also counts as loaded.
    auto& names = framesBySheet_[sheetName];
    const float s = contentScale_;
    std::size_t outside = 0;
    const SpriteSheetFrame* firstOutside = nullptr;
    for (const SpriteSheetFrame& f : sheet.frames) {
        // A frame the atlas does not hold would draw whatever lies past its edge, or nothing.
        if (texture && !liesInside(f, *texture)) {
            if (!firstOutside) firstOutside = &f;
            ++outside;
            continue;
        }
        auto frame = std::make_shared<SpriteFrame>();
        frame->texture = texture;
        // From pixels to points: at a content scale of 2, a 64-pixel side becomes 32. The size
        // stays upright for rotated frames.
        frame->rect = {f.rect.origin.x / s, f.rect.origin.y / s, f.rect.size.width / s,
                       f.rect.size.height / s};
        frame->rotated = f.rotated;
        frame->offset = {f.offset.x / s, f.offset.y / s};
        frame->originalSize = {f.originalSize.width / s, f.originalSize.height / s};
        // Only the map's entry is replaced; whoever still holds the old frame keeps it alive.
        frames_[f.name] = std::move(frame);
        names.push_back(f.name);
    }
    if (firstOutside) {
        const Rect& r = firstOutside->rect;
        platform::logWarning(
            "Engine",
            "Sprite sheet %s: %zu frames lie outside its %dx%d atlas and are left out "
            "(%s at %g,%g %gx%g)",
            sheetName.c_str(), outside, texture->pixelsWide(), texture->pixelsHigh(),
            firstOutside->name.c_str(), double(r.origin.x), double(r.origin.y),
            double(r.size.width), double(r.size.height));
    }
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheetFile) {
    // A sheet is read again when one of its frames was removed by name since.
    if (auto loaded = framesBySheet_.find(sheetFile);
        loaded != framesBySheet_.end() &&
        std::all_of(loaded->second.begin(), loaded->second.end(),
                    [this](const std::string& name) { return frames_.count(name) > 0; })) {
        return true;
    }
    // A sheet that is already loaded needs no reader, so this test comes after the check above.
    const auto& reader = sheetReader();
    if (!reader) {
        platform::logWarning("Engine", "Cannot read sprite sheet %s: no sheet reader",
                             sheetFile.c_str());
        return false;
    }
    auto sheet = reader(TextureCache::fullPath(sheetFile));
    if (!sheet) {
        platform::logWarning("Engine", "Failed to read sprite sheet %s", sheetFile.c_str());
        return false;
    }
    std::string atlas = sheet->textureFileName;
    // "ui/menu.plist" naming "atlas.png" loads "ui/atlas.png"; a name with its own slash is used
    // as it is, and an empty one gives "ui/menu.png".
    if (atlas.empty()) {
        atlas = replaceExtension(sheetFile, ".png");
    } else if (const auto slash = sheetFile.rfind('/');
               slash != std::string::npos && atlas.find('/') == std::string::npos) {
        atlas = sheetFile.substr(0, slash + 1) + atlas;  // beside the sheet
    }
    auto texture = textures_.addImage(atlas);
    if (!texture) {
        platform::logWarning("Engine", "Failed to load the atlas %s of sprite sheet %s",
                             atlas.c_str(), sheetFile.c_str());
        return false;
    }
    // Reached only with both records and atlas in hand, so a failed load leaves the cache's frames
    // and lists unchanged.
    addSpriteFrames(*sheet, std::move(texture), sheetFile);
    return true;
}

void SpriteFrameCache::addSpriteFrame(std::shared_ptr<SpriteFrame> frame, const std::string& name) {
    if (frame) frames_[name] = std::move(frame);
}

std::shared_ptr<SpriteFrame> SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& sheetName) {
    auto it = framesBySheet_.find(sheetName);
    if (it == framesBySheet_.end()) return;
    // Erasing a name that is already gone does nothing, so names removed singly or listed twice
    // after a reload need no special care.
    for (const auto& name : it->second) frames_.erase(name);
    framesBySheet_.erase(it);
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    // The name stays in its sheet's list on purpose of the reload check: addSpriteFramesWithFile
    // finds it missing and reads the sheet again.
    frames_.erase(name);
}

void SpriteFrameCache::removeAllSpriteFrames() {
    // Both maps are emptied, so a sheet loaded before is read afresh when next asked for.
    frames_.clear();
    framesBySheet_.clear();
}

}  // namespace engine
