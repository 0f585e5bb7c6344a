#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/hosts/ProgramRun.h"

namespace {

using testsupport::ProgramRun;

// A full disk with a cold shader cache and no runtime folder: the GL driver's shader cache and
// GStreamer's code generator both write into memory-mapped files there, which used to end the
// first start with SIGBUS. The disk is a small tmpfs, filled up, in a mount namespace of the
// test's own; where mounting is not allowed the test is skipped.
TEST(FullDiskTest, StartsAndPlaysOnAFullDisk) {
    if (std::system("unshare --mount --propagation private true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "cannot mount a small disk here (needs root or a user namespace)";
    }
    testsupport::TempDir dir;
    std::ofstream(dir.file("s.txt"))
        << "waitfor Intro 60\ntap 160 240\nwaitfor Title 60\nwait 3\ntap 160 326\n"
           "waitfor CharacterMenu 60\n";
    const std::string disk = dir.file("disk");
    const std::string command =
        "mkdir -p '" + disk +
        "' && unshare --mount --propagation private sh -c '"
        "mount -t tmpfs -o size=4m tmpfs \"$0\" || exit 77; "
        "mkdir -p \"$0/config\" \"$0/data\" \"$0/cache\"; "
        "dd if=/dev/zero of=\"$0/fill\" bs=64k >/dev/null 2>&1; "
        "exec env -u XDG_RUNTIME_DIR -u MESA_SHADER_CACHE_DISABLE -u MESA_GLSL_CACHE_DISABLE "
        "-u ORC_CODE HOME=\"$0\" XDG_CONFIG_HOME=\"$0/config\" XDG_DATA_HOME=\"$0/data\" "
        "XDG_CACHE_HOME=\"$0/cache\" \"$1\" --headless --seed 1 --script \"$2\"' '" +
        disk + "' '" DRESSUP_PROGRAM "' '" + dir.file("s.txt") + "' 2>&1";
    ProgramRun run{-1, {}};
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[4096];
        while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) run.output.append(buf, n);
        const int raw = pclose(pipe);
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    if (run.status == 77) GTEST_SKIP() << "mounting a tmpfs is not allowed here: " << run.output;
    // The script's last step waits for the character menu: status 0 says it was shown.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("The GL shader cache is off"), std::string::npos) << run.output;
}

}  // namespace
