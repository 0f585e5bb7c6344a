/*
 * Turns locale names, os-release text, network facts and URI schemes into plain answers. Each
 * function works from its argument alone and keeps no state, so the order of calls does not
 * matter. Input that does not fit gives unset or empty parts, or false, not an error.
 */
#include "platform/device/DeviceFacts.h"

#include <cctype>
#include <sstream>

namespace platform {

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A value of os-release: shell-like quoting with backslash escapes.
std::string unquote(const std::string& raw) {
    if (raw.size() < 2 || (raw.front() != '"' && raw.front() != '\'') ||
        raw.back() != raw.front()) {
        return raw;
    }
    std::string value;
    for (std::size_t i = 1; i + 1 < raw.size(); ++i) {
        // A backslash drops out and the next character is kept as it is, but only within double
        // quotes. The bound keeps the closing quote from being taken as escaped: in "a\" the
        // backslash is the last inner character and stays.
        if (raw[i] == '\\' && raw.front() == '"' && i + 2 < raw.size()) ++i;
        value += raw[i];
    }
    return value;
}

}  // namespace

LocaleParts parseLocaleName(const std::string& name) {
    LocaleParts parts;
    // language[_territory][.codeset][@modifier]
    const std::size_t end = name.find_first_of(".@");
    // Without a codeset or modifier `end` is npos and the whole name is kept. "C.UTF-8" is cut to
    // "C" here, so it has no parts either.
    const std::string base = name.substr(0, end);
    const std::size_t underscore = base.find('_');
    std::string language = base.substr(0, underscore);
    if (language.empty() || language == "C" || language == "POSIX") return parts;
    for (char c : language) {
        if (!isAsciiLetter(c)) return parts;
    }
    parts.language = language;
    if (underscore != std::string::npos) {
        std::string country = base.substr(underscore + 1);
        bool plain = !country.empty();
        for (char c : country) plain = plain && std::isalnum(static_cast<unsigned char>(c));
        // A bad country is dropped alone and the language stays: "en_" gives "en" and no country,
        // while "es_419" keeps "419".
        if (plain) parts.country = country;
    }
    return parts;
}

OsRelease parseOsRelease(const std::string& text) {
    OsRelease release;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::size_t equals = line.find('=');
        // Finding "=" first proves the line is not empty, so line[0] can be read.
        if (equals == std::string::npos || line[0] == '#') continue;
        const std::string key = line.substr(0, equals);
        if (key == "NAME") release.name = unquote(line.substr(equals + 1));
        if (key == "VERSION_ID") release.version = unquote(line.substr(equals + 1));
    }
    return release;
}

std::string connectionTypeName(const std::optional<NetworkFacts>& network) {
    if (!network) return "unknown";
    using Connectivity = NetworkFacts::Connectivity;
    // Limited still counts as reachable; metering then decides between the two names.
    const bool reachable = network->available && network->connectivity != Connectivity::Local;
    // A captive portal wants a sign-in before anything gets through.
    const bool connectionRequired = network->connectivity == Connectivity::Portal;
    if (!reachable || connectionRequired) return "none";
    return network->metered ? "WWAN" : "WIFI";
}

bool isValidUrlScheme(const std::string& scheme) {
    if (scheme.empty() || !isAsciiLetter(scheme[0])) return false;
    for (char c : scheme) {
        if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

}  // namespace platform
