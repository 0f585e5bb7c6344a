/*
 * Percent-encodes text byte by byte, so a UTF-8 character of two bytes becomes two escapes: C3 A9
 * gives "%C3%A9".
 */
#include "game/MivoSpriggle/Escape.h"

namespace game {

std::string Escape::qk_escapeQueryParameter(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative; as unsigned they shift down to a
        // digit index of 0 to 15.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' ||
                                byte == '.' || byte == '~';
        if (unreserved) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += kDigits[byte >> 4];
            escaped += kDigits[byte & 0xf];
        }
    }
    return escaped;
}

}  // namespace game
