#pragma once

#include <functional>
#include <string>

namespace tools {

// The outfit the board and garment previews draw: each part's cut, from --body, --left, --right
// and --pants (indices into the game state's cut catalogues), and --slim for pants fitted under
// a long shirt.
struct PreviewOutfit {
    // Takes one of the outfit's options, its value from `next`; false when `option` is not one.
    bool take(const std::string& option, const std::function<std::string()>& next);
    // Writes the cuts into the game state with the lengths a new outfit starts with, or with
    // `length` for every part when it is positive.
    void wear(float length = 0) const;

    int body = 7, left = 1, right = 1, pants = 3;
    bool slim = false;
};

}  // namespace tools
