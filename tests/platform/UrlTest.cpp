/*
 * Checks how an address is split into parts and joined again, and which addresses pass as secure
 * web addresses.
 */
#include "platform/url/Url.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlTest, SplitsIntoItsPartsAndPutsThemBackUnchanged) {
    struct Case {
        const char* text;
        const char* scheme;
        const char* host;
        const char* path;
        const char* query;     // null: none
        const char* fragment;  // null: none
    };
    // The host comes without user and port but keeps the brackets of an IPv6 address.
    // "/relative?q#" has an empty fragment, which is not the same as none. In "a/b:c" the colon
    // follows a slash, so no scheme ends there and the whole text is the path.
    const Case cases[] = {
        {"https://example.com/a/b?x=1#top", "https", "example.com", "/a/b", "x=1", "top"},
        {"https://user@example.com:8443", "https", "example.com", "", nullptr, nullptr},
        {"https://[::1]:80/p", "https", "[::1]", "/p", nullptr, nullptr},
        {"mailto:someone@example.com", "mailto", "", "someone@example.com", nullptr, nullptr},
        {"/relative?q#", "", "", "/relative", "q", ""},
        {"a/b:c", "", "", "a/b:c", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const auto url = platform::Url::parse(c.text);
        EXPECT_EQ(url.scheme, c.scheme) << c.text;
        EXPECT_EQ(url.host(), c.host) << c.text;
        EXPECT_EQ(url.path, c.path) << c.text;
        EXPECT_EQ(url.query.has_value(), c.query != nullptr) << c.text;
        if (c.query && url.query) {
            EXPECT_EQ(*url.query, c.query) << c.text;
        }
        EXPECT_EQ(url.fragment.has_value(), c.fragment != nullptr) << c.text;
        if (c.fragment && url.fragment) {
            EXPECT_EQ(*url.fragment, c.fragment) << c.text;
        }
        // User and port are missing from host() but must come back here, so parsing may not drop
        // them.
        EXPECT_EQ(url.toString(), c.text);
    }
}

TEST(UrlTest, OnlyAbsoluteHttpsAddressesWithAHostAreSecureWebAddresses) {
    struct Case {
        const char* text;
        bool secure;
    };
    const Case cases[] = {
        {"https://example.com", true},
        {"HTTPS://example.com/page?x=1", true},
        {"https://user:pw@example.com:443/", true},
        {"http://example.com", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https:///path-only", false},
        {"https://", false},
        {"//example.com/no-scheme", false},
        {"example.com", false},
        {"https://exa mple.com", false},
        {"https://example.com/\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::Url::isSecureWebAddress(c.text), c.secure) << c.text;
    }
}

}  // namespace
