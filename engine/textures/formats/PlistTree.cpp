/*
 * Turns property-list bytes into a libplist tree, with the size test first, then
 * PlistLimits::check, then the parse, so the parser sees only input within both limits.
 */
#include "engine/textures/formats/PlistTree.h"

#include "engine/textures/formats/ClassicNumbers.h"
#include "engine/textures/formats/PlistLimits.h"

namespace engine {

PlistTree::Root PlistTree::read(const std::uint8_t* bytes, std::size_t size, std::uint64_t maxBytes,
                                std::string& reason) {
    if (size > maxBytes) {
        reason = "property list is larger than " + std::to_string(maxBytes) + " bytes";
        return nullptr;
    }
    if (!PlistLimits::check(bytes, size, reason)) return nullptr;
    plist_t raw = nullptr;
    {
        const ClassicNumbers classic;
        plist_from_memory(reinterpret_cast<const char*>(bytes), static_cast<std::uint32_t>(size),
                          &raw);
    }
    // `raw` starts null and still is when the parse gives no tree, so null reports failure.
    if (!raw) reason = "not a readable property list";
    return Root(raw);
}

}  // namespace engine
