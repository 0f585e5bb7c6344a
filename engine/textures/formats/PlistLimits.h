#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

// A look at property-list bytes before they go to libplist, which recurses once per nesting
// level and copies a binary list's shared objects for every reference: a small hostile file
// could exhaust the stack or memory there. The check walks the structure without building it.
class PlistLimits {
public:
    static constexpr int kMaxDepth = 32;
    static constexpr std::uint64_t kMaxNodes = 1 << 18;

    // True when the bytes are a binary list whose references stay in range, form no cycle,
    // nest at most kMaxDepth deep and expand to at most kMaxNodes nodes; or an XML list
    // whose arrays and dictionaries nest at most kMaxDepth deep. Otherwise false and why.
    static bool check(const std::uint8_t* bytes, std::size_t size, std::string& reason);
};

}  // namespace engine
