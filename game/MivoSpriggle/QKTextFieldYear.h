#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace game {

// The gate's year field, as far as it is more than a platform text field: the input filter
// every way of entering text goes through (typing, pasting, dropping, input methods), the
// year it reads, and where its text sits.
class QKTextFieldYear {
public:
    static constexpr std::size_t kMaxDigits = 4;

    // `text` with every character that is not an ASCII digit removed.
    static std::string validCharactersForString(std::string_view text);
    // Whether the field may hold `text`: ASCII digits alone, at most four of them (empty too).
    static bool isAllowedText(std::string_view text);
    // The field's text after replacing `length` bytes at `location` of `current` with
    // `replacement`, when the filter allows it; absent when it refuses the edit or the range
    // lies outside the text.
    static std::optional<std::string> textAfterChange(std::string_view current,
                                                      std::size_t location, std::size_t length,
                                                      std::string_view replacement);
    // The typed year: one to four ASCII digits and nothing else; absent for anything else, an
    // empty text included.
    static std::optional<int> yearFromString(std::string_view text);

    // Where the field's text sits in its bounds, from the gate's text inset: the padding is
    // turned over for a right-to-left first language and its horizontal part turned back when
    // the text is placed, so such a language keeps the horizontal inset and moves the text up
    // instead of down.
    struct Inset {
        double horizontal = 0;
        double vertical = 0;
    };
    static Inset textInset(Inset padding, bool rightToLeft);
    // Whether a language tag ("ar", "he-IL", "fa", "ur_PK") is written right to left.
    static bool isRightToLeftLanguage(std::string_view tag);
};

}  // namespace game
