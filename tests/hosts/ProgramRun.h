#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/support/GLTest.h"

namespace testsupport {

struct ProgramRun {
    int status;
    std::string output;  // standard output and standard error together
};

// Runs the built program with its home and user folders inside `home`, so that it starts as a
// fresh install and leaves this machine's own settings alone.
// `wrapper`, when given, is a command line the program runs under (a tracer).
inline ProgramRun runDressup(const TempDir& home, const std::string& args,
                             const std::string& wrapper = "") {
    const std::string command = "env HOME='" + home.path() + "' XDG_CONFIG_HOME='" +
                                home.file("config") + "' XDG_DATA_HOME='" + home.file("data") +
                                "' XDG_CACHE_HOME='" + home.file("cache") + "' " + wrapper +
                                " '" DRESSUP_PROGRAM "' " + args + " 2>&1";
    ProgramRun run{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) run.output.append(buf, n);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

}  // namespace testsupport
