#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/textures/Image.h"

namespace engine {

// Reads PVR texture files (container versions 2 and 3), bare or inside a ".pvr.ccz" or
// ".pvr.gz" wrapper, into an RGBA8 image of the largest mipmap level. Every pixel format the
// bundle may use is converted at load: the texture upload then treats all atlases alike.
class PVRReader {
public:
    static constexpr int kMaxLevels = 16;
    // No texture file the game ships comes near this; a larger one is refused unread.
    static constexpr std::uint64_t kMaxFileBytes = std::uint64_t(64) << 20;

    // Whether `path` names a file this reader reads (".pvr", ".pvr.gz", ".pvr.ccz", any case).
    static bool handles(const std::string& path);

    // Reads a file, unwrapping it by its name. Null with one log line naming the file and the
    // reason when it is missing or malformed.
    static std::optional<Image> readFile(const std::string& path);
    // Decodes a bare PVR file held in memory; null with a reason.
    static std::optional<Image> decode(const std::uint8_t* bytes, std::size_t size,
                                       std::string& reason);

    // Version 2 files do not say whether their colours are premultiplied; the program says it
    // for all of them. The game's atlases are premultiplied.
    static void setVersion2Premultiplied(bool premultiplied);
    static bool version2Premultiplied();

private:
    static std::atomic<bool> version2Premultiplied_;
};

}  // namespace engine
