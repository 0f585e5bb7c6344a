#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {
struct DeviceProfile;
}

namespace engine {

// The engine's search for the resolution variant of a bundle file: for the running device it
// tries each of its suffixes before the extension ("x.pvr.ccz" -> "x-hd.pvr.ccz"), best first,
// and always ends with the name as given. Found answers are remembered per name and device.
class ResolutionLookup {
public:
    // Resolution types of the answers.
    enum Type {
        kDefault = 0,
        kPhone = 1,
        kPhoneHD = 2,
        kTallPhone = 3,
        kTallPhoneHD = 4,
        kTablet = 5,
        kTabletHD = 6,
    };
    struct Candidate {
        std::string suffix;
        Type type;
    };
    struct Match {
        std::string path;
        Type type;
    };

    // The suffixes tried for a device, in order; a null device counts as a phone at scale 1.
    static std::vector<Candidate> candidates(const platform::DeviceProfile* device);
    // `name` with `suffix` put before its extension ("ccz" and "gz" count as two-part
    // extensions), or unchanged when the suffix is empty or the name's base already has it.
    static std::string withSuffix(const std::string& name, const std::string& suffix);

    // The best variant of the bundle-relative `name` for the current device, or none.
    static std::optional<Match> find(const std::string& name);
    // What the texture cache loads for `name`: the best variant's path, or the plain bundle
    // path when there is none (so the failure names the file asked for).
    static std::string resolve(const std::string& name);
    // Forgets remembered answers (for tests that change the bundle under a name).
    static void clearCache();
};

}  // namespace engine
