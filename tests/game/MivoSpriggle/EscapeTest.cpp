/*
 * Checks how query text is escaped and how parameters are joined to a URL. Escaping works on UTF-8
 * bytes and leaves only unreserved characters as they are; the URL tests then rely on the same
 * rules for both names and values. Both tests are tables of input and exact expected text.
 */
#include "game/MivoSpriggle/Escape.h"

#include <gtest/gtest.h>

#include "game/MivoSpriggle/QueryItems.h"

namespace {

TEST(EscapeTest, EverythingButUnreservedCharactersIsPercentEncodedByUtf8Byte) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    // Characters outside ASCII give one escape per byte: "ä" is the two bytes C3 A4 and becomes
    // %C3%A4, and the check mark takes three.
    const Case cases[] = {
        {"AZaz09-_.~", "AZaz09-_.~"},
        {"b c", "b%20c"},
        {"1/2", "1%2F2"},
        {"50%", "50%25"},
        {"b%20c", "b%2520c"},  // already encoded: encoded again
        {"&=+?#:@;,$!'()*[]", "%26%3D%2B%3F%23%3A%40%3B%2C%24%21%27%28%29%2A%5B%5D"},
        {"ä", "%C3%A4"},
        {"✓", "%E2%9C%93"},
        {"\n", "%0A"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(game::Escape::qk_escapeQueryParameter(c.text), c.escaped) << c.text;
    }
}

TEST(QueryItemsTest, ParametersJoinTheQueryInOrderBeforeAnyFragment) {
    struct Case {
        const char* url;
        game::QueryParams params;
        const char* result;
    };
    // The joining character depends on the URL: "?" when it has no query, "&" after an existing
    // one, and nothing more after a bare "?". A fragment stays last, and an empty list leaves the
    // URL unchanged.
    const Case cases[] = {
        {"https://example.com/page", {{"a", "b c"}}, "https://example.com/page?a=b%20c"},
        {"https://example.com/page?x=1", {{"a", "1/2"}}, "https://example.com/page?x=1&a=1%2F2"},
        {"https://example.com/page?x=1#top", {{"a", "b"}}, "https://example.com/page?x=1&a=b#top"},
        {"https://example.com/page#top", {{"a", "b"}}, "https://example.com/page?a=b#top"},
        {"https://example.com/", {{"v", "50%"}}, "https://example.com/?v=50%25"},
        {"https://example.com/p?",
         {{"showHomeButton", "true"}, {"in_app", "true"}, {"lang", "pt-BR"}},
         "https://example.com/p?showHomeButton=true&in_app=true&lang=pt-BR"},
        {"https://example.com/p", {{"na me", "ä"}}, "https://example.com/p?na%20me=%C3%A4"},
        {"https://example.com/p#top", {}, "https://example.com/p#top"},
    };
    for (const auto& c : cases) {
        const auto url =
            game::QueryItems::qk_URLByAddingQueryParams(platform::Url::parse(c.url), c.params);
        EXPECT_EQ(url.toString(), c.result) << c.url;
    }
}

}  // namespace
