#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

// Where the picker is asked from, in view points from the top left: the item that asked.
struct PickerAnchor {
    float x = 0, y = 0, width = 0, height = 0;
};

// The photo library: the user picks one picture file, or none.
class PhotoPicker {
public:
    virtual ~PhotoPicker() = default;
    // Shows the picker over the game. `done` runs exactly once, later, on the main loop:
    // with the picked file's path, or with nothing when the user cancelled or it failed.
    virtual void pick(const PickerAnchor& anchor,
                      std::function<void(std::optional<std::string>)> done) = 0;
};

}  // namespace platform
