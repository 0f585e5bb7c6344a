#pragma once

#include "hosts/common/CommandLine.h"

namespace hosts {

// `dressup --headless`: runs the game on the headless host, plays the script and writes its
// screenshots. Answers the process exit status: 0 done, 1 failed, 2 bad script.
int runHeadless(const CommandLine& options);

}  // namespace hosts
