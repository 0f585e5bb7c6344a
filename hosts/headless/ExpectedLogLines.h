#pragma once

#include <string>

namespace hosts {

// The lines the game is meant to log while a child plays: its news (the launch, scenes shown,
// usage events, the movie) and its refusals (a button pressed before what it leads to is
// ready, a page that is not in the game). The monkey fails a run on any other line.
class ExpectedLogLines {
public:
    static bool allows(const std::string& line);
};

}  // namespace hosts
