#pragma once

#include <string>
#include <string_view>

namespace game {

// Percent-encoding for query keys and values.
class Escape {
public:
    // Every byte of the UTF-8 text except ASCII letters, digits, "-", "_", "." and "~" becomes
    // "%" and two upper-case hexadecimal digits; "%" itself too, so encoded text is encoded
    // again.
    static std::string qk_escapeQueryParameter(std::string_view text);
};

}  // namespace game
