/*
 * Filters what may be typed into a four-digit year field and reads a number from it. An edit is
 * first built as a whole text and then judged, so a refused edit leaves the caller's text as it
 * was. The reading goes through the same filter, and every function here works from its arguments
 * alone.
 */
#include "game/MivoSpriggle/QKTextFieldYear.h"

#include <array>

namespace game {

namespace {

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string QKTextFieldYear::validCharactersForString(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (isAsciiDigit(c)) digits.push_back(c);
    }
    return digits;
}

bool QKTextFieldYear::isAllowedText(std::string_view text) {
    return text.size() <= kMaxDigits && validCharactersForString(text) == text;
}

std::optional<std::string> QKTextFieldYear::textAfterChange(std::string_view current,
                                                            std::size_t location,
                                                            std::size_t length,
                                                            std::string_view replacement) {
    // The length is compared with what is left after the location, since adding the two first
    // could wrap around.
    if (location > current.size() || length > current.size() - location) return std::nullopt;
    std::string result(current.substr(0, location));
    result.append(replacement);
    result.append(current.substr(location + length));
    if (!isAllowedText(result)) return std::nullopt;
    return result;
}

std::optional<int> QKTextFieldYear::yearFromString(std::string_view text) {
    if (text.empty() || !isAllowedText(text)) return std::nullopt;
    int year = 0;
    // At most four digits get here, so the sum cannot overflow; "0087" gives 87.
    for (char c : text) year = year * 10 + (c - '0');
    return year;
}

QKTextFieldYear::Inset QKTextFieldYear::textInset(Inset padding, bool rightToLeft) {
    if (!rightToLeft) return padding;
    const Inset turned{-padding.horizontal, -padding.vertical};
    // An inset of {14, 1} is turned to {-14, -1} and comes out as {14, -1}.
    return {-turned.horizontal, turned.vertical};
}

bool QKTextFieldYear::isRightToLeftLanguage(std::string_view tag) {
    const std::size_t end = tag.find_first_of("-_");
    const std::string_view language = tag.substr(0, end);
    static constexpr std::array<std::string_view, 13> kRightToLeft = {
        "ar", "arc", "ckb", "dv", "fa", "he", "iw", "ks", "ps", "sd", "ug", "ur", "yi"};
    for (auto code : kRightToLeft) {
        if (language == code) return true;
    }
    return false;
}

}  // namespace game
