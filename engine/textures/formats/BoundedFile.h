#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Reads a whole file only when it is no larger than a limit, so a stray huge file in the
// bundle is refused before anything is allocated for it.
class BoundedFile {
public:
    // Null when the file is missing, unreadable or too large; `reason` then says which.
    static std::optional<std::vector<std::uint8_t>> read(const std::string& path,
                                                         std::uint64_t maxBytes,
                                                         std::string& reason);
};

}  // namespace engine
