#pragma once

#include <optional>
#include <string>
#include <vector>

namespace hosts {

// A scripted session: one step a line, coordinates in view points with the origin at the top
// left, times in seconds. Blank lines and lines starting with '#' are skipped.
struct ScriptStep {
    enum class Kind {
        Wait,
        WaitFor,
        Tap,
        Drag,
        LongPress,
        Pinch,
        Rotate,
        Screenshot,
        Type,
        Press,
        Alert,
        Photo
    };
    Kind kind = Kind::Wait;
    int line = 0;
    float x = 0, y = 0;    // tap, long press, pinch and rotate centre; drag start
    float x2 = 0, y2 = 0;  // drag end
    float amount = 0;      // pinch scale, rotation degrees (clockwise), alert button
    double seconds = 0;    // a wait for a scene: how long at most
    std::string name;      // screenshot; the scene waited for; the text typed; the control;
                           // the photo picked (empty: the pick is cancelled)
};

struct Script {
    std::vector<ScriptStep> steps;

    // On a bad line: nullopt and `error` names the line and what is wrong with it. A photo
    // step's relative file is taken from `folder` (from the working folder when empty); the
    // script's own folder when loaded from a file.
    static std::optional<Script> parse(const std::string& text, std::string& error,
                                       const std::string& folder = "");
    static std::optional<Script> load(const std::string& path, std::string& error);

    static constexpr double kMaxSeconds = 600;
    // How long a photo step waits for the game to open the photo library.
    static constexpr double kPhotoWaitSeconds = 10;
};

}  // namespace hosts
