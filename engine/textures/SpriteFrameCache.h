#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/textures/SpriteFrame.h"

namespace engine {

class TextureCache;

// Sprite frames by name, filled from sprite sheets. Frames hold their atlas texture by shared
// ownership, so removing frames never frees a texture a sprite still draws.
class SpriteFrameCache {
public:
    // Reads a sheet file (a property list) into frame records; set by the resources layer.
    // Must be safe to call from a loader thread.
    using SheetReader = std::function<std::optional<SpriteSheet>(const std::string& path)>;

    SpriteFrameCache(TextureCache& textures, float contentScale)
        : textures_(textures), contentScale_(contentScale) {}

    static void setSheetReader(SheetReader reader);
    static const SheetReader& sheetReader();

    // Adds the frames of a parsed sheet over `texture`, remembered under `sheetName` so they
    // can be removed together. Frame names already present are replaced.
    void addSpriteFrames(const SpriteSheet& sheet, std::shared_ptr<Texture2D> texture,
                         const std::string& sheetName);
    // Reads `sheetFile` (a bundle name or a path) with the sheet reader and loads its atlas
    // through the texture cache. Answers false, with a log line, when either fails. A sheet
    // already added is not read again unless one of its frames was removed by name since.
    bool addSpriteFramesWithFile(const std::string& sheetFile);
    void addSpriteFrame(std::shared_ptr<SpriteFrame> frame, const std::string& name);

    // Null when there is no such frame; logs nothing (callers probe).
    std::shared_ptr<SpriteFrame> spriteFrameByName(const std::string& name) const;
    void removeSpriteFramesFromFile(const std::string& sheetName);
    void removeSpriteFrameByName(const std::string& name);
    void removeAllSpriteFrames();
    std::size_t count() const { return frames_.size(); }

private:
    TextureCache& textures_;
    float contentScale_;
    std::map<std::string, std::shared_ptr<SpriteFrame>> frames_;
    std::map<std::string, std::vector<std::string>> framesBySheet_;
};

}  // namespace engine
