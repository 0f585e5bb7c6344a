/*
 * Splits an address into parts and puts it together again. parse() cuts the fragment off first,
 * then the query, then the scheme and authority, and what remains is the path. An absent
 * authority, query or fragment stays unset while an empty one is kept, which lets toString()
 * restore the separators. host() and isSecureWebAddress() build on that split.
 */
#include "platform/url/Url.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

bool isSchemeText(std::string_view text) {
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

}  // namespace

Url Url::parse(std::string_view text) {
    Url url;
    // The fragment goes first because it may hold '?' or ':' itself: "a#b?c" has the fragment
    // "b?c" and no query.
    if (const auto hash = text.find('#'); hash != std::string_view::npos) {
        url.fragment = std::string(text.substr(hash + 1));
        text = text.substr(0, hash);
    }
    if (const auto question = text.find('?'); question != std::string_view::npos) {
        url.query = std::string(text.substr(question + 1));
        text = text.substr(0, question);
    }
    // A colon after a slash belongs to the path, so "a/b:c" has no scheme; "host:80", however,
    // gives the scheme "host" and the path "80".
    if (const auto colon = text.find(':'); colon != std::string_view::npos) {
        const std::string_view candidate = text.substr(0, colon);
        if (candidate.find('/') == std::string_view::npos && isSchemeText(candidate)) {
            url.scheme = std::string(candidate);
            text = text.substr(colon + 1);
        }
    }
    if (text.substr(0, 2) == "//") {
        text = text.substr(2);
        const auto slash = text.find('/');
        url.authority = std::string(text.substr(0, slash));
        text = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
    }
    url.path = std::string(text);
    return url;
}

std::string Url::toString() const {
    std::string text;
    if (!scheme.empty()) text += scheme + ":";
    if (authority) text += "//" + *authority;
    text += path;
    if (query) text += "?" + *query;
    if (fragment) text += "#" + *fragment;
    return text;
}

std::string Url::host() const {
    if (!authority) return {};
    std::string_view rest = *authority;
    // User information can contain a colon, so it must go before the port is cut: "me:x@h:80"
    // gives "h".
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    if (!rest.empty() && rest[0] == '[') {
        // The colons inside the brackets are not port separators: "[::1]:80" gives "[::1]".
        // Without a closing bracket there is no host.
        const auto close = rest.find(']');
        return close == std::string_view::npos ? std::string()
                                               : std::string(rest.substr(0, close + 1));
    }
    return std::string(rest.substr(0, rest.find(':')));
}

bool Url::isSecureWebAddress(std::string_view text) {
    const bool clean = std::none_of(text.begin(), text.end(), [](char c) {
        // As a signed char, a byte from 0x80 up would be negative and count as a control
        // character.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
    if (!clean) return false;
    const Url url = parse(text);
    std::string scheme = url.scheme;
    // parse() keeps the case as written, so "HTTPS" has to be lowered before comparing.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return scheme == "https" && !url.host().empty();
}

}  // namespace platform
