/*
 * Passes the path, the byte limit and the caller's `reason` straight to the platform file layer
 * and returns its answer unchanged.
 */
#include "engine/textures/formats/BoundedFile.h"

#include "platform/files/Files.h"

namespace engine {

std::optional<std::vector<std::uint8_t>> BoundedFile::read(const std::string& path,
                                                           std::uint64_t maxBytes,
                                                           std::string& reason) {
    return platform::Files::readFile(path, maxBytes, reason);
}

}  // namespace engine
