#pragma once

namespace game {

// The atlas of the lessons' hand and blink, drawn by the dressing room's hints and by the
// workbench's lessons alike: both scenes list it, and the way from the room to the workbench
// keeps it loaded.
inline constexpr const char* kTutorialAtlas = "Tutorial_GUI.png";

}  // namespace game
