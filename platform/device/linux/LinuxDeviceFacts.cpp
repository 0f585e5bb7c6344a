/*
 * Answers device questions from the environment, GLib and GIO, the file system and the callbacks
 * given in the options. Answers are worked out again on each call; the one thing kept between
 * calls is the network monitor's pointer. A source that gives nothing becomes an empty string,
 * nullopt or false, so callers need no error handling. The language list builds on the locale name
 * and on parseLocaleName.
 */
#include "platform/device/linux/LinuxDeviceFacts.h"

#include <gio/gio.h>

#include <cstdlib>

#include "platform/app/Identity.h"
#include "platform/camera/CameraQuery.h"
#include "platform/files/Files.h"

namespace platform {

namespace {

// os-release is a few lines.
constexpr std::uint64_t kMaxOsReleaseBytes = 64 * 1024;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    // getenv answers null for an unset variable, and a std::string must not be built from null.
    // Unset and empty therefore look the same to the callers.
    return value ? value : "";
}

}  // namespace

LinuxDeviceFacts::LinuxDeviceFacts(Options options) : options_(std::move(options)) {}

LinuxDeviceFacts::~LinuxDeviceFacts() = default;

std::string LinuxDeviceFacts::bundleId() const {
    return kApplicationId;
}

std::optional<std::string> LinuxDeviceFacts::displayName() const {
    return std::string(kDisplayName);
}

std::string LinuxDeviceFacts::localeName() const {
    // The order in which the C library picks the messages locale.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string value = environment(name);
        // A variable that is set but empty is passed over: LC_ALL="" with LANG="de_AT.UTF-8" gives
        // the latter.
        if (!value.empty()) return value;
    }
    return "";
}

std::vector<std::string> LinuxDeviceFacts::preferredLanguages() const {
    std::vector<std::string> languages;
    // LANGUAGE lists the user's languages in order, but counts only beside a real locale.
    const std::string locale = localeName();
    const std::string list = environment("LANGUAGE");
    // Under "C", "POSIX" or no locale at all, parseLocaleName gives no language and the list is
    // ignored.
    if (!list.empty() && parseLocaleName(locale).language) {
        std::size_t begin = 0;
        while (begin <= list.size()) {
            std::size_t end = list.find(':', begin);
            if (end == std::string::npos) end = list.size();
            // Empty entries are skipped. For "de:en" the first round takes 0 to 2, the second 3 to
            // 5, and `begin` becomes 6, past the size of 5, which ends the loop.
            if (end > begin) languages.push_back(list.substr(begin, end - begin));
            begin = end + 1;
        }
    }
    // The locale itself comes last, as the fallback. It may repeat an entry of LANGUAGE, since
    // duplicates are not removed.
    if (!locale.empty()) languages.push_back(locale);
    return languages;
}

std::optional<std::string> LinuxDeviceFacts::osRelease() const {
    for (const auto& path : options_.osReleasePaths) {
        // A file that is missing, unreadable or over the limit does not end the search; the next
        // path is tried.
        if (auto bytes = Files::readFile(path, kMaxOsReleaseBytes)) {
            return std::string(bytes->begin(), bytes->end());
        }
    }
    return std::nullopt;
}

bool LinuxDeviceFacts::hasCamera() const {
    return CameraQuery::cameraAvailable();
}

std::optional<NetworkFacts> LinuxDeviceFacts::network() const {
    // The default monitor keeps the state the system last reported; reading it never waits
    // for the network.
    if (!monitor_) monitor_ = g_network_monitor_get_default();
    if (!monitor_) return std::nullopt;
    NetworkFacts facts;
    facts.available = g_network_monitor_get_network_available(monitor_);
    facts.metered = g_network_monitor_get_network_metered(monitor_);
    // A value outside these four would leave the default, Local, which connectionTypeName reports
    // as "none".
    switch (g_network_monitor_get_connectivity(monitor_)) {
        case G_NETWORK_CONNECTIVITY_LOCAL:
            facts.connectivity = NetworkFacts::Connectivity::Local;
            break;
        case G_NETWORK_CONNECTIVITY_LIMITED:
            facts.connectivity = NetworkFacts::Connectivity::Limited;
            break;
        case G_NETWORK_CONNECTIVITY_PORTAL:
            facts.connectivity = NetworkFacts::Connectivity::Portal;
            break;
        case G_NETWORK_CONNECTIVITY_FULL:
            facts.connectivity = NetworkFacts::Connectivity::Full;
            break;
    }
    return facts;
}

std::optional<ScreenFacts> LinuxDeviceFacts::screen() const {
    // Calling an empty std::function throws, so an unset callback has to be answered here.
    if (!options_.screen) return std::nullopt;
    return options_.screen();
}

std::optional<std::string> LinuxDeviceFacts::timeZoneAbbreviation() const {
    GTimeZone* zone = g_time_zone_new_local();
    if (!zone) return std::nullopt;
    // The abbreviation depends on the moment as well as the zone, as with summer time, hence the
    // current time.
    GDateTime* now = g_date_time_new_now(zone);
    std::optional<std::string> abbreviation;
    if (now) {
        const gchar* text = g_date_time_get_timezone_abbreviation(now);
        // The text belongs to `now`, so it is copied before `now` is released.
        if (text && *text) abbreviation = text;
        g_date_time_unref(now);
    }
    g_time_zone_unref(zone);
    return abbreviation;
}

std::optional<std::string> LinuxDeviceFacts::installId() const {
    if (!options_.installId) return std::nullopt;
    std::string id = options_.installId();
    if (id.empty()) return std::nullopt;
    return id;
}

bool LinuxDeviceFacts::handlesUrlScheme(const std::string& scheme) const {
    GAppInfo* handler = g_app_info_get_default_for_uri_scheme(scheme.c_str());
    if (!handler) return false;
    // The lookup hands over a reference; only whether there is a handler matters, so it is given
    // back at once.
    g_object_unref(handler);
    return true;
}

std::vector<std::string> LinuxDeviceFacts::splitSchemes(const std::string& text) {
    std::vector<std::string> schemes;
    std::string current;
    // The added comma closes the last entry, so no step is needed after the loop. In "a, b" the
    // comma stores "a", the blank finds `current` empty and stores nothing, and the added comma
    // stores "b".
    for (char c : text + ",") {
        if (c == ',' || c == ' ' || c == '\t') {
            if (!current.empty()) schemes.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    return schemes;
}

}  // namespace platform
