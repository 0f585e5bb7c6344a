/*
 * Turns the program's arguments into a CommandLine, or into an error text and no result. The
 * parser walks the list once, stops at the first bad argument, and picks the device profile at the
 * end from the device and scale gathered on the way. When an option is repeated, its last value
 * counts.
 */
#include "hosts/common/CommandLine.h"

#include <charconv>

namespace hosts {

namespace {

// The whole text must be the number: "12x" stops at the x and fails, as do an empty text and a
// value too large for T. For an unsigned T a minus sign fails too.
template <typename T>
bool parseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

const char* CommandLine::usage() {
    return "usage: dressup [--device phone|phone-tall|tablet] [--scale 1|2] [--bundle DIR]\n"
           "       dressup --headless [--device D] [--scale S] [--seed N] [--frames N]\n"
           "               [--script FILE] [--screenshot-dir DIR] [--bundle DIR]\n"
           "               [--monkey COUNT]\n";
}

std::optional<CommandLine> CommandLine::parse(const std::vector<std::string>& args,
                                              std::string& error) {
    CommandLine cl;
    std::string device = "phone";
    int scale = 2;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves i onto the value, so the loop's own step then passes over it. The next argument is
        // taken as it is, even if it begins with dashes.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--headless") {
            cl.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad argument later in the list still ends in an
            // error.
            cl.help = true;
        } else if (arg == "--device") {
            if (!value(device)) return std::nullopt;
        } else if (arg == "--scale") {
            if (!value(v)) return std::nullopt;
            if (!parseNumber(v, scale)) {
                error = "--scale takes 1 or 2, not '" + v + "'";
                return std::nullopt;
            }
        } else if (arg == "--seed") {
            if (!value(v)) return std::nullopt;
            // Parsed into a local so that cl.seed stays empty unless a valid seed was given, which
            // tells "no seed" from seed 0.
            std::uint32_t seed = 0;
            if (!parseNumber(v, seed)) {
                error = "--seed takes a whole number, not '" + v + "'";
                return std::nullopt;
            }
            cl.seed = seed;
        } else if (arg == "--frames") {
            if (!value(v)) return std::nullopt;
            // The type is signed, so "-1" parses and has to be refused separately; 0 is accepted.
            if (!parseNumber(v, cl.frames) || cl.frames < 0) {
                error = "--frames takes a whole number of frames, not '" + v + "'";
                return std::nullopt;
            }
        } else if (arg == "--monkey") {
            if (!value(v)) return std::nullopt;
            if (!parseNumber(v, cl.monkey) || cl.monkey < 0) {
                error = "--monkey takes a whole number of gestures, not '" + v + "'";
                return std::nullopt;
            }
        } else if (arg == "--script") {
            if (!value(cl.script)) return std::nullopt;
        } else if (arg == "--screenshot-dir") {
            if (!value(cl.screenshotDir)) return std::nullopt;
        } else if (arg == "--bundle") {
            if (!value(cl.bundle)) return std::nullopt;
        } else {
            error = "unknown argument '" + arg + "'";
            return std::nullopt;
        }
    }
    // Looked up after the loop so that --device and --scale may come in either order. A scale of 3
    // passes the number check above and is refused here.
    auto profile = platform::DeviceProfile::named(device, scale);
    if (!profile) {
        error = "unknown device '" + device + "' or scale " + std::to_string(scale) +
                " (devices: phone, phone-tall, tablet; scales: 1, 2)";
        return std::nullopt;
    }
    cl.profile = *profile;
    return cl;
}

}  // namespace hosts
