#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/url/Url.h"

namespace game {

// Query parameters in the order they are to appear.
using QueryParams = std::vector<std::pair<std::string, std::string>>;

// Adding query parameters to an address.
class QueryItems {
public:
    // `url` with "key=value" pairs, each side escaped, appended to its query ("&" between);
    // scheme, host, path and fragment stay. An address without a query gains one before its
    // fragment.
    static platform::Url qk_URLByAddingQueryParams(const platform::Url& url,
                                                   const QueryParams& params);
};

}  // namespace game
