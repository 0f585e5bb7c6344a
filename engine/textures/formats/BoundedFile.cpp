#include "engine/textures/formats/BoundedFile.h"

#include <filesystem>
#include <system_error>

#include "platform/files/Files.h"

namespace engine {

std::optional<std::vector<std::uint8_t>> BoundedFile::read(const std::string& path,
                                                           std::uint64_t maxBytes,
                                                           std::string& reason) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        reason = error == std::errc::no_such_file_or_directory ? "no such file" : error.message();
        return std::nullopt;
    }
    if (size > maxBytes) {
        reason = "file of " + std::to_string(size) + " bytes is larger than the limit of " +
                 std::to_string(maxBytes);
        return std::nullopt;
    }
    auto bytes = platform::Files::readFile(path);
    if (!bytes) {
        reason = "cannot read the file";
        return std::nullopt;
    }
    // It may have grown between the two looks.
    if (bytes->size() > maxBytes) {
        reason = "file is larger than the limit of " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    return bytes;
}

}  // namespace engine
