#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/textures/Image.h"
#include "tests/hosts/ProgramRun.h"

namespace {

using testsupport::ProgramRun;
using testsupport::runDressup;

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

TEST(DressupProgramTest, HeadlessScriptWritesScreenshotsOfTheProfileSize) {
    testsupport::TempDir dir;
    writeFile(dir.file("s.txt"),
              "wait 0.1\nscreenshot first\ntap 160 240\nwait 1\nscreenshot title\n");
    const ProgramRun run =
        runDressup(dir, "--headless --frames 5 --seed 1 --screenshot-dir '" + dir.file("shots") +
                            "' --script '" + dir.file("s.txt") + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(dir.file("shots")), std::string::npos) << "says where";

    // The intro movie shows nothing headless: white over the whole window.
    auto shot = engine::Image::loadPNG(dir.file("shots/first.png"));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 640);
    EXPECT_EQ(shot->height, 960);
    for (auto [x, y] : {std::pair{5, 5}, std::pair{320, 480}, std::pair{630, 950}}) {
        const auto* p = shot->pixel(x, y);
        EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{255, 255, 255, 255}))
            << x << "," << y;
    }
    // A tap skipped it: the title's sky stands behind everything.
    auto title = engine::Image::loadPNG(dir.file("shots/title.png"));
    ASSERT_TRUE(title);
    const auto* sky = title->pixel(320, 60);
    EXPECT_EQ(sky[3], 255);
    EXPECT_GT(int(sky[2]), int(sky[0]) + 20) << "blue sky, not white";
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

// With the settings it ships with, nothing leaves the machine: from the launch through the
// intro to the title (analytics, attribution, search ads, the promotion and the connection
// check all start there) no internet socket is opened. Skipped where strace is missing or may
// not trace.
TEST(DressupProgramTest, TheDefaultSettingsOpenNoInternetSocket) {
    if (std::system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "no strace here";
    testsupport::TempDir home;
    const std::string trace = home.file("sockets.trace");
    const ProgramRun run = runDressup(home, "--headless --device phone --frames 900",
                                      "strace -f -qq -e trace=socket,connect -o '" + trace + "'");
    std::ifstream in(trace);
    if (!in || (run.status != 0 && run.output.find("strace: ") != std::string::npos)) {
        GTEST_SKIP() << "strace could not trace here: " << run.output;
    }
    ASSERT_EQ(run.status, 0) << run.output;
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        EXPECT_EQ(line.find("AF_INET"), std::string::npos) << line;
    }
    EXPECT_GT(lines, 0) << "the trace shows the run's other sockets";
}

// Mean brightness of a screenshot's pixels, 0 to 255.
double brightness(const engine::Image& shot) {
    double sum = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const std::uint8_t* p = shot.pixel(x, y);
            sum += (p[0] + p[1] + p[2]) / 3.0;
        }
    }
    return sum / (double(shot.width) * shot.height);
}

TEST(DressupProgramTest, AFreshInstallShowsTheRoomsDemonstrationOnceAndEndsInAUsableRoom) {
    testsupport::TempDir home;
    // Past the intro and the title to the first character, then the room every two seconds.
    constexpr int kShots = 20;
    std::string script = "wait 0.5\ntap 160 240\nwait 4\ntap 160 326\nwait 3\ntap 241 125\n";
    for (int i = 0; i < kShots; ++i) script += "wait 2\nscreenshot room" + std::to_string(i) + "\n";
    writeFile(home.file("s.txt"), script);

    struct Looks {
        double darkest = 255, last = 0;
    };
    auto play = [&](const std::string& shots) {
        const ProgramRun run =
            runDressup(home, "--headless --seed 1 --screenshot-dir '" + home.file(shots) +
                                 "' --script '" + home.file("s.txt") + "'");
        EXPECT_EQ(run.status, 0) << run.output;
        Looks looks;
        for (int i = 0; i < kShots; ++i) {
            const auto shot =
                engine::Image::loadPNG(home.file(shots + "/room" + std::to_string(i) + ".png"));
            EXPECT_TRUE(shot) << shots << " " << i;
            if (!shot) break;
            looks.last = brightness(*shot);
            looks.darkest = std::min(looks.darkest, looks.last);
        }
        return looks;
    };
    // The first launch dims the room while the hand shows what the garments do and ends in the
    // bright room; the second launch, from the same folders, never dims it.
    const Looks first = play("first");
    EXPECT_LT(first.darkest, 0.75 * first.last);
    const Looks second = play("second");
    EXPECT_GT(second.darkest, 0.85 * second.last);
    EXPECT_GT(second.last, 0.85 * first.last);
}

// A short monkey per device: random gestures across the whole road, every check holding.
class MonkeyRunTest : public ::testing::TestWithParam<std::tuple<const char*, int, int>> {};

TEST_P(MonkeyRunTest, RandomGesturesAcrossEverySceneBreakNothing) {
    constexpr int kGestures = 3000;
    const auto [device, scale, seed] = GetParam();
    testsupport::TempDir home;
    const ProgramRun run = runDressup(
        home, std::string("--headless --device ") + device + " --scale " + std::to_string(scale) +
                  " --seed " + std::to_string(seed) + " --monkey " + std::to_string(kGestures));
    // The whole log is long: the summary and what led to a failure are at its end.
    const std::string end =
        run.output.substr(run.output.size() - std::min<std::size_t>(run.output.size(), 6000));
    EXPECT_EQ(run.status, 0) << end;
    EXPECT_NE(run.output.find("Monkey: every check held"), std::string::npos) << end;
    for (const char* scene : {"Title", "CharacterMenu", "Loading", "DressingRoom", "WorkBench"}) {
        EXPECT_NE(run.output.find(std::string("Showing scene ") + scene), std::string::npos)
            << scene << " never shown\n"
            << end;
    }
    // The room's picture button is among its targets: pictures reach the album (with no
    // pictures folder set, the game's own folder in $HOME/Pictures).
    const std::string album = home.file("Pictures/Dress Up");
    std::error_code error;
    EXPECT_FALSE(std::filesystem::is_empty(album, error) || error) << "no framed picture taken";
}

INSTANTIATE_TEST_SUITE_P(Devices, MonkeyRunTest,
                         ::testing::Values(std::make_tuple("phone", 2, 101),
                                           std::make_tuple("phone-tall", 2, 102),
                                           std::make_tuple("tablet", 1, 103)));

// With the test camera the monkey plays both camera scenes and leaves each: the character photo
// it reaches by itself through the room's camera button. The workbench's camera button lies on
// the shelf's fourth page, which random swipes reach too seldom in a run of this length, so the
// script takes the game there, as a child who found it, and into the fabric camera; the monkey
// starts inside it. The workbench keeps its shelf on that page, so the monkey may come back.
TEST(MonkeyCameraTest, WithTheTestCameraBothCameraScenesAreShownAndLeft) {
    constexpr int kGestures = 1000;
    testsupport::TempDir home;
    writeFile(home.file("camera.txt"),
              "waitfor Intro 600\ntap 160 240\nwaitfor Title 600\nwait 3\ntap 160 326\n"
              "waitfor CharacterMenu 600\nwait 2\ntap 241 125\nwaitfor DressingRoom 600\n"
              "wait 21\ntap 35 445\nwaitfor WorkBench 600\nwait 20\n"
              "drag 300 400 40 400 0.3\nwait 1\ndrag 300 400 40 400 0.3\nwait 1\n"
              "drag 300 400 40 400 0.3\nwait 1.5\ntap 80 430\nwaitfor PhotoPattern 600\n");
    ::setenv("DRESSUP_CAMERA_SOURCE", "test", 1);
    const ProgramRun run =
        runDressup(home, "--headless --device phone --scale 2 --seed 104 --script '" +
                             home.file("camera.txt") + "' --monkey " + std::to_string(kGestures));
    ::unsetenv("DRESSUP_CAMERA_SOURCE");
    const std::string end =
        run.output.substr(run.output.size() - std::min<std::size_t>(run.output.size(), 6000));
    EXPECT_EQ(run.status, 0) << end;
    EXPECT_NE(run.output.find("Monkey: every check held"), std::string::npos) << end;
    for (const char* scene : {"PhotoPattern", "CharacterPhoto"}) {
        const std::string shown = std::string("Showing scene ") + scene + "\n";
        const std::size_t at = run.output.find(shown);
        ASSERT_NE(at, std::string::npos) << scene << " never shown\n" << end;
        EXPECT_NE(run.output.find("Showing scene ", at + shown.size()), std::string::npos)
            << scene << " never left\n"
            << end;
    }
}

}  // namespace
