#pragma once

#include <string>

namespace hosts {

// The texts of lines still logged without a level (as warnings) that the game is nonetheless
// meant to log while a child plays. The monkey fails a run on a warning or worse unless it is
// declared expected beside its code (platform::ExpectedWarning) or its text is listed here;
// a line given its level (news to debug, refusals to info) needs no entry.
class ExpectedLogLines {
public:
    static bool allows(const std::string& line);
};

}  // namespace hosts
