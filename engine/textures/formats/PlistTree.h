#pragma once

#include <plist/plist.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// libplist's tree of a property list's bytes, read the one way every reader of outside bytes
// needs: refused above `maxBytes`, looked at by PlistLimits before libplist sees it, and its
// reals read in the C locale whatever the program's.
class PlistTree {
public:
    struct Free {
        void operator()(void* node) const { plist_free(node); }
    };
    using Root = std::unique_ptr<void, Free>;

    // Null, with `reason`, when the bytes are too many, too deep or not a property list.
    static Root read(const std::uint8_t* bytes, std::size_t size, std::uint64_t maxBytes,
                     std::string& reason);
};

}  // namespace engine
