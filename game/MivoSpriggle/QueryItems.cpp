/*
 * Appends escaped key=value pairs to a copy of the address, so the caller's own is untouched.
 */
#include "game/MivoSpriggle/QueryItems.h"

#include "game/MivoSpriggle/Escape.h"

namespace game {

platform::Url QueryItems::qk_URLByAddingQueryParams(const platform::Url& url,
                                                    const QueryParams& params) {
    if (params.empty()) return url;
    std::string query = url.query.value_or("");
    for (const auto& [key, value] : params) {
        // The separator goes in only after existing text: "a=1" plus b=2 gives "a=1&b=2", an empty
        // query "b=2".
        if (!query.empty()) query += '&';
        query +=
            Escape::qk_escapeQueryParameter(key) + "=" + Escape::qk_escapeQueryParameter(value);
    }
    platform::Url result = url;
    result.query = std::move(query);
    return result;
}

}  // namespace game
