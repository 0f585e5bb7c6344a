#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "engine/textures/Image.h"
#include "tests/support/GLTest.h"

namespace {

struct ProgramRun {
    int status;
    std::string output;
};

// Runs the built program with its user folders inside `home`.
ProgramRun runDressup(const testsupport::TempDir& home, const std::string& args) {
    const std::string command = "env XDG_CONFIG_HOME='" + home.file("config") +
                                "' XDG_DATA_HOME='" + home.file("data") + "' XDG_CACHE_HOME='" +
                                home.file("cache") + "' '" DRESSUP_PROGRAM "' " + args + " 2>&1";
    ProgramRun run{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) run.output.append(buf, n);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

TEST(DressupProgramTest, HeadlessScriptWritesScreenshotsOfTheProfileSize) {
    testsupport::TempDir dir;
    writeFile(dir.file("s.txt"), "wait 0.1\nscreenshot first\n");
    const ProgramRun run =
        runDressup(dir, "--headless --frames 5 --seed 1 --screenshot-dir '" + dir.file("shots") +
                            "' --script '" + dir.file("s.txt") + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(dir.file("shots")), std::string::npos) << "says where";

    auto shot = engine::Image::loadPNG(dir.file("shots/first.png"));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 640);
    EXPECT_EQ(shot->height, 960);
    // The first scene drew: an opaque backdrop and the emblem in the middle.
    EXPECT_EQ(shot->pixel(5, 5)[3], 255);
    int blue = 0;
    for (int y = 430; y < 530; ++y) {
        for (int x = 270; x < 370; ++x) blue += shot->pixel(x, y)[2] > shot->pixel(x, y)[0] + 40;
    }
    EXPECT_GT(blue, 100 * 100 / 3) << "the blue shirt sits in the middle";
}

TEST(DressupProgramTest, BadScriptsAndArgumentsExitWithStatusTwo) {
    testsupport::TempDir dir;
    writeFile(dir.file("bad.txt"), "wait 0.1\nfly 1 2\n");
    const ProgramRun bad = runDressup(dir, "--headless --script '" + dir.file("bad.txt") + "'");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("line 2"), std::string::npos) << bad.output;

    const ProgramRun args = runDressup(dir, "--headless --device toaster");
    EXPECT_EQ(args.status, 2);
    EXPECT_NE(args.output.find("toaster"), std::string::npos) << args.output;

    const ProgramRun missing =
        runDressup(dir, "--headless --script '" + dir.file("none.txt") + "'");
    EXPECT_EQ(missing.status, 2);
}

}  // namespace
