/*
 * Finds which device-specific variant of a bundle file exists and remembers the answer. find asks
 * candidates for the ordered suffixes of the current device, builds each file name with withSuffix
 * and takes the first that exists; resolve adds a fallback path for when there is none. The
 * remembered answers sit in one process-wide map behind a mutex, shared by find and clearCache.
 */
#include "engine/textures/formats/ResolutionLookup.h"

#include <map>
#include <mutex>
#include <tuple>

#include "platform/app/DeviceProfile.h"
#include "platform/app/Services.h"
#include "platform/files/Files.h"

namespace engine {

namespace {

// Suffixes of the engine's device keys; the tablet ones are what start-up configures.
constexpr const char* kPhoneHDSuffix = "-hd";
constexpr const char* kTallPhoneSuffix = "-iphone5";
constexpr const char* kTallPhoneHDSuffix = "-iphone5hd";
constexpr const char* kTabletSuffix = "-ipad";
constexpr const char* kTabletHDSuffix = "-ipadhd";

struct Cache {
    std::mutex mutex;
    // (bundle folder, device name, scale, name) -> match
    std::map<std::tuple<std::string, std::string, int, std::string>, ResolutionLookup::Match> found;
};

Cache& cache() {
    static Cache c;
    return c;
}

// Where the extension starts in the last path part: two parts for ".ccz" and ".gz".
std::size_t extensionStart(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t partStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < partStart) return name.size();
    const std::string last = name.substr(dot + 1);
    // For "a/x.pvr.ccz" the last dot is at 7 and the one before it at 3, so 3 is returned.
    // Requiring dot > partStart also keeps dot - 1 from wrapping below zero for a name such as
    // ".gz".
    if ((last == "ccz" || last == "gz") && dot > partStart) {
        const std::size_t previous = name.rfind('.', dot - 1);
        if (previous != std::string::npos && previous >= partStart) dot = previous;
    }
    return dot;
}

}  // namespace

std::vector<ResolutionLookup::Candidate> ResolutionLookup::candidates(
    const platform::DeviceProfile* device) {
    const bool tablet = device && device->isTablet;
    const bool tall = device && !device->isTablet && device->heightPoints >= 568;
    const bool hd = device && device->scale == 2;
    if (tablet) {
        if (hd) return {{kTabletHDSuffix, kTabletHD}, {kTabletSuffix, kTablet}, {"", kDefault}};
        return {{kTabletSuffix, kTablet}, {"", kDefault}};
    }
    if (tall) {
        if (hd) {
            return {{kTallPhoneHDSuffix, kTallPhoneHD},
                    {kPhoneHDSuffix, kPhoneHD},
                    {kTallPhoneSuffix, kTallPhone},
                    {"", kPhone},
                    {"", kDefault}};
        }
        return {{kTallPhoneSuffix, kTallPhone}, {"", kPhone}, {"", kDefault}};
    }
    if (hd) return {{kPhoneHDSuffix, kPhoneHD}, {"", kPhone}, {"", kDefault}};
    // Both unsuffixed entries of a phone name the same path and kPhone comes first, so a plain
    // file is reported as kPhone; on a tablet it is kDefault.
    return {{"", kPhone}, {"", kDefault}};
}

std::string ResolutionLookup::withSuffix(const std::string& name, const std::string& suffix) {
    if (suffix.empty()) return name;
    const std::size_t slash = name.rfind('/');
    const std::size_t partStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t ext = extensionStart(name);
    // The test is for a substring: "x-ipadhd.png" already contains "-ipad" and is left alone. Only
    // the base is searched, so a folder called "art-hd" does not count.
    if (name.substr(partStart, ext - partStart).find(suffix) != std::string::npos) return name;
    return name.substr(0, ext) + suffix + name.substr(ext);
}

std::optional<ResolutionLookup::Match> ResolutionLookup::find(const std::string& name) {
    const platform::Services& services = platform::Services::current();
    if (!services.files || name.empty()) return std::nullopt;
    const platform::DeviceProfile* device = services.device;
    // The bundle folder and the device are part of the key, so an answer found for one device is
    // not given to another with a different name or scale.
    auto key = std::make_tuple(services.files->bundlePath(), device ? device->name : "",
                               device ? device->scale : 1, name);
    Cache& c = cache();
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.found.find(key); it != c.found.end()) return it->second;
    }
    // The lock is not held while the disk is probed. Two threads may therefore search for the same
    // name at once; each stores what it found and the later write stands.
    for (const Candidate& candidate : candidates(device)) {
        const std::string path = services.files->bundleFile(withSuffix(name, candidate.suffix));
        if (platform::Files::exists(path)) {
            Match match{path, candidate.type};
            std::lock_guard lock(c.mutex);
            c.found[key] = match;
            return match;
        }
    }
    // Misses are not remembered: they are rare, and a file may be added while the game runs.
    return std::nullopt;
}

std::string ResolutionLookup::resolve(const std::string& name) {
    if (auto match = find(name)) return match->path;
    // Reached when nothing matched, the name is empty or there is no file service; in the last
    // case no bundle path can be built, so the name goes back unchanged.
    if (auto* files = platform::Services::current().files) return files->bundleFile(name);
    return name;
}

void ResolutionLookup::clearCache() {
    std::lock_guard lock(cache().mutex);
    cache().found.clear();
}

}  // namespace engine
