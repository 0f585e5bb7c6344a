/*
 * Turns the command line into options and hands them to the headless run or the GTK host, whose
 * result becomes the exit status; options that do not parse give status 2, and help gives 0.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "hosts/common/CommandLine.h"
#include "hosts/common/MallocTuning.h"
#include "hosts/gtk/GtkHost.h"
#include "hosts/headless/HeadlessApp.h"

int main(int argc, char** argv) {
    hosts::tuneMallocForPixels();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = hosts::CommandLine::parse(args, error);
    if (!options) {
        std::fprintf(stderr, "dressup: %s\n%s", error.c_str(), hosts::CommandLine::usage());
        return 2;
    }
    if (options->help) {
        std::fputs(hosts::CommandLine::usage(), stdout);
        return 0;
    }
    if (options->headless) return hosts::runHeadless(*options);
    hosts::GtkHost host(*options);
    return host.run(argv[0]);
}
