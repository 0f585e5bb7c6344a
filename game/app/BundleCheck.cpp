/*
 * Decides at start whether the sheets the game depends on are intact. The manifest is read into a
 * map from file name to expected size and checksum; for each sheet the check then picks one
 * resolution suffix and compares the listed files with that suffix against the map. Faults travel
 * as text: an empty string means success, and the first fault found ends the check. Nothing is
 * kept between calls except the constant list of sheets.
 */
#include "game/app/BundleCheck.h"

#include <zlib.h>

#include <charconv>
#include <map>
#include <optional>
#include <sstream>

#include "engine/textures/formats/ResolutionLookup.h"
#include "platform/app/DeviceProfile.h"
#include "platform/files/Files.h"

namespace game {

namespace {

constexpr const char* kManifest = "manifest.txt";
constexpr std::uint64_t kMaxManifestBytes = 16 << 20;
// Far above any sheet or atlas the generator writes.
constexpr std::uint64_t kMaxCheckedBytes = 64 << 20;

struct Entry {
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
};

// The manifest's "file NAME SIZE CRC32" lines.
std::map<std::string, Entry> readManifest(const std::string& bundle, std::string& reason) {
    // An empty map is the failure signal, with the cause left in `reason`; check() relies on that
    // pairing.
    std::map<std::string, Entry> files;
    const auto bytes =
        platform::Files::readFile(bundle + "/" + kManifest, kMaxManifestBytes, reason);
    if (!bytes) return files;
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string kind, name, size, crc;
        // Blank lines and lines of another kind are passed over, so the manifest may carry other
        // records.
        if (!(fields >> kind >> name) || kind != "file") continue;
        fields >> size >> crc;
        Entry entry;
        const auto sized = std::from_chars(size.data(), size.data() + size.size(), entry.size);
        // The checksum is read as hexadecimal without a prefix, the size as decimal: "ff" gives
        // 255 here, "255" gives 255 above. A missing field or one too large for its type sets an
        // error.
        const auto summed = std::from_chars(crc.data(), crc.data() + crc.size(), entry.crc, 16);
        if (sized.ec != std::errc() || summed.ec != std::errc()) {
            reason = "its line for " + name + " has no size and checksum";
            // One bad line discards the entries already read, so a half-understood manifest is not
            // used.
            return {};
        }
        files[name] = entry;
    }
    if (files.empty()) reason = "it lists no files";
    return files;
}

// Empty when the file stands whole, or what is wrong with it.
std::string verify(const std::string& bundle, const std::string& name, const Entry& expected) {
    std::string reason;
    const auto bytes = platform::Files::readFile(bundle + "/" + name, kMaxCheckedBytes, reason);
    if (!bytes) return name + " cannot be read: " + reason;
    // The size is compared first: it gives a more telling message and spares the checksum pass.
    if (bytes->size() != expected.size) {
        return name + " is " + std::to_string(bytes->size()) + " bytes, not " +
               std::to_string(expected.size);
    }
    uLong crc = crc32(0L, Z_NULL, 0);
    for (std::size_t at = 0; at < bytes->size();) {
        // zlib takes the length as a uInt, so a buffer is fed in pieces of at most 1 GiB, each
        // continuing from the previous crc.
        const uInt chunk = uInt(std::min<std::size_t>(bytes->size() - at, 1u << 30));
        crc = crc32(crc, bytes->data() + at, chunk);
        at += chunk;
    }
    if (std::uint32_t(crc) != expected.crc) return name + " is damaged: its checksum differs";
    return {};
}

}  // namespace

const std::vector<std::string>& BundleCheck::essentialSheets() {
    static const std::vector<std::string> sheets = {"title_screen", "character_viewPhotos",
                                                    "main_GUI"};
    return sheets;
}

std::string BundleCheck::refusal(const std::string& fault) {
    return "Dress Up cannot start: " + fault +
           ". Its own files are damaged; install the game again to repair them.";
}

std::string BundleCheck::check(const std::string& bundle, const platform::DeviceProfile& device) {
    std::string reason;
    const auto manifest = readManifest(bundle, reason);
    if (manifest.empty())
        return "The bundle's " + std::string(kManifest) + " is unusable: " + reason;
    const auto candidates = engine::ResolutionLookup::candidates(&device);
    for (const std::string& sheet : essentialSheets()) {
        // The best variant the manifest lists, as the texture cache would pick it.
        std::optional<std::string> suffix;
        // Candidate order is the preference: the first suffix whose .plist is listed wins, and the
        // atlas is then looked up with that same suffix.
        for (const auto& candidate : candidates) {
            if (manifest.count(
                    engine::ResolutionLookup::withSuffix(sheet + ".plist", candidate.suffix))) {
                suffix = candidate.suffix;
                break;
            }
        }
        if (!suffix) return sheet + ".plist is not in the bundle's manifest";
        bool hasAtlas = false;
        for (const char* ext : {".plist", ".png", ".pvr.ccz"}) {
            const std::string name = engine::ResolutionLookup::withSuffix(sheet + ext, *suffix);
            const auto entry = manifest.find(name);
            // An unlisted file is no fault in itself, since a sheet may come with just one of the
            // two atlas formats; a listed one must pass verify().
            if (entry == manifest.end()) continue;
            hasAtlas |= std::string(ext) != ".plist";
            if (std::string fault = verify(bundle, name, entry->second); !fault.empty()) {
                return fault;
            }
        }
        if (!hasAtlas) return sheet + " has no atlas in the bundle's manifest";
    }
    return {};
}

}  // namespace game
