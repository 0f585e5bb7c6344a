#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// An address split into its five parts the way the URI standard's reference expression does
// it; no part is decoded or changed, so toString() gives back the text that was parsed.
struct Url {
    std::string scheme;                    // empty: a relative address
    std::optional<std::string> authority;  // after "//", up to the path
    std::string path;
    std::optional<std::string> query;     // after "?", without it
    std::optional<std::string> fragment;  // after "#", without it

    static Url parse(std::string_view text);
    std::string toString() const;

    // The authority without user information and port; brackets of an IPv6 literal kept.
    std::string host() const;

    // An absolute "https" address with a host and no blanks or control characters: the only
    // kind of address the game opens or sends to.
    static bool isSecureWebAddress(std::string_view text);
};

}  // namespace platform
