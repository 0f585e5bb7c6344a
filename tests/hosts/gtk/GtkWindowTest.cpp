#include <fcntl.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/GLTest.h"

extern char** environ;

namespace {

struct TouchLine {
    int id;
    std::string phase;
    float x, y;
};

// The "Touch <id> <phase> at <x> <y>" lines the window logs with DRESSUP_LOG_TOUCHES=1.
std::vector<TouchLine> touchLines(const std::string& log) {
    std::vector<TouchLine> lines;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        const auto at = line.find("Touch ");
        if (at == std::string::npos) continue;
        TouchLine t{};
        char phase[16] = {};
        if (std::sscanf(line.c_str() + at, "Touch %d %15s at %f %f", &t.id, phase, &t.x, &t.y) ==
            4) {
            t.phase = phase;
            lines.push_back(t);
        }
    }
    return lines;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[256];
        while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
        pclose(pipe);
    }
    return out;
}

constexpr int kWheelQuietMs = 5000;

// The `dressup` window in its own user folders, its log in a file.
class Window {
public:
    Window(const testsupport::TempDir& dir, std::vector<std::string> device,
           const std::string& locale = {})
        : log_(dir.file("log.txt")) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            if (locale.empty() || std::string(*e).rfind("LC_ALL=", 0) != 0) env.emplace_back(*e);
        }
        if (!locale.empty()) env.push_back("LC_ALL=" + locale);
        env.push_back("XDG_CONFIG_HOME=" + dir.file("config"));
        env.push_back("XDG_DATA_HOME=" + dir.file("data"));
        env.push_back("XDG_CACHE_HOME=" + dir.file("cache"));
        // The icon where the desktop finds an installed game's, in the icon theme of the home.
        std::error_code ec;
        std::filesystem::create_directories(dir.file("data") + "/icons", ec);
        std::filesystem::copy(DRESSUP_ICON_DIR "/hicolor", dir.file("data") + "/icons/hicolor",
                              std::filesystem::copy_options::recursive, ec);
        env.push_back("ALSOFT_DRIVERS=null");
        env.push_back("DRESSUP_LOG_TOUCHES=1");
        // Wheel steps sent one after the other stay one gesture however late they arrive.
        env.push_back("DRESSUP_WHEEL_QUIET_MS=" + std::to_string(kWheelQuietMs));
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = {DRESSUP_PROGRAM};
        args.insert(args.end(), device.begin(), device.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }

    ~Window() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    std::string log() const { return readFile(log_); }

    // Waits (at most `seconds`) until the log holds `text`; false if the program ended first.
    bool waitForLog(const std::string& text, double seconds) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (log().find(text) != std::string::npos) return true;
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = 0;
                return log().find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Waits (at most `seconds`) for the program to end by itself; its exit status, or -1.
    int waitForExit(double seconds) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (pid_ > 0 && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    int countLog(const std::string& text) const {
        const std::string all = log();
        int n = 0;
        for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }

private:
    std::string log_;
    pid_t pid_ = 0;
};

class GtkWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (scripts/test runs one)";
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "xdotool is missing (scripts/setup installs it)";
        }
        window = std::make_unique<Window>(dir, deviceArgs());
        ASSERT_TRUE(window->started());
        ASSERT_TRUE(window->waitForLog("Logging touches", 30)) << window->log();
        // The intro movie stands over the game and takes the pointer until it is over.
        ASSERT_TRUE(window->waitForLog("Intro movie over", 60)) << window->log();
        id = output("timeout 20 xdotool search --sync --onlyvisible --pid " +
                    std::to_string(window->pid()) + " | head -n 1");
        while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
        ASSERT_FALSE(id.empty()) << "no window";
        const std::string geometry = output("xdotool getwindowgeometry --shell " + id);
        int width = 0, height = 0;
        std::sscanf(geometry.c_str() + geometry.find("WIDTH="), "WIDTH=%d", &width);
        std::sscanf(geometry.c_str() + geometry.find("HEIGHT="), "HEIGHT=%d", &height);
        ASSERT_GT(width, 0) << geometry;
        // The middle is in the GL area whatever title bar there is; at scale 1 a window
        // pixel is a point.
        x = width / 2;
        y = height / 2;
    }

    virtual std::vector<std::string> deviceArgs() const {
        return {"--device", "phone", "--scale", "1"};
    }

    // The window's size, as X has it.
    std::pair<int, int> windowSize() const {
        const std::string geometry = output("xdotool getwindowgeometry --shell " + id);
        int w = 0, h = 0;
        std::sscanf(geometry.c_str() + geometry.find("WIDTH="), "WIDTH=%d", &w);
        std::sscanf(geometry.c_str() + geometry.find("HEIGHT="), "HEIGHT=%d", &h);
        return {w, h};
    }

    // Where a click at (`px`, `py`) of the window reaches the game, in points.
    TouchLine clickAt(int px, int py) {
        const int before = window->countLog("Touch 0 ended");
        xdotool("mousemove --window " + id + " " + std::to_string(px) + " " + std::to_string(py) +
                " click 1");
        EXPECT_TRUE(waitForCount("Touch 0 ended", before + 1, 10)) << window->log();
        const auto lines = touchLines(window->log());
        return lines.empty() ? TouchLine{} : lines.back();
    }

    // "mousemove" to a point of the window, offset from its middle.
    std::string moveTo(int dx, int dy) const {
        return " mousemove --window " + id + " " + std::to_string(x + dx) + " " +
               std::to_string(y + dy) + " ";
    }

    void xdotool(const std::string& commands) {
        ASSERT_EQ(std::system(("xdotool " + commands).c_str()), 0) << commands;
    }

    // Waits until the log holds `n` lines with `text`.
    bool waitForCount(const std::string& text, int n, double seconds) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (window->countLog(text) < n) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    testsupport::TempDir dir;
    std::unique_ptr<Window> window;
    std::string id;
    int x = 0, y = 0;
};

TEST_F(GtkWindowTest, ClicksAndDragsReachTheEngineAsTouches) {
    xdotool(moveTo(0, 0) + "click 1");
    ASSERT_TRUE(waitForCount("Touch 0 ended", 1, 10)) << window->log();
    xdotool(moveTo(0, 0) + "mousedown 1 sleep 0.1" + moveTo(20, 30) + "sleep 0.1" + moveTo(40, 60) +
            "sleep 0.1 mouseup 1");
    ASSERT_TRUE(waitForCount("Touch 0 ended", 2, 10)) << window->log();

    const auto lines = touchLines(window->log());
    ASSERT_GE(lines.size(), 5u) << window->log();
    // The click: down and up in one place.
    EXPECT_EQ(lines[0].phase, "began");
    EXPECT_EQ(lines[1].phase, "ended");
    EXPECT_FLOAT_EQ(lines[0].x, lines[1].x);
    EXPECT_FLOAT_EQ(lines[0].y, lines[1].y);
    // The drag: down where the click was, moves, up 40 points right and 60 down.
    const TouchLine& down = lines[2];
    const TouchLine& up = lines.back();
    EXPECT_EQ(down.phase, "began");
    EXPECT_EQ(lines[3].phase, "moved");
    EXPECT_EQ(up.phase, "ended");
    EXPECT_FLOAT_EQ(down.x, lines[0].x);
    EXPECT_FLOAT_EQ(up.x - down.x, 40);
    EXPECT_FLOAT_EQ(up.y - down.y, 60);
    for (const auto& t : lines) EXPECT_EQ(t.id, 0) << "the mouse is touch 0";
}

TEST_F(GtkWindowTest, TheWheelPinchesAndShiftWheelTurnsAroundThePointer) {
    // Where the pointer is in points: a click tells.
    xdotool(moveTo(0, 0) + "click 1");
    ASSERT_TRUE(waitForCount("Touch 0 ended", 1, 10)) << window->log();
    const TouchLine pointer = touchLines(window->log()).at(0);

    // Two wheel steps up spread two fingers; they lift once the wheel has been quiet.
    xdotool(moveTo(0, 0) + "click 4 click 4");
    ASSERT_TRUE(waitForCount(" ended at", 3, 60)) << window->log();
    // Shift with a wheel step down turns them clockwise.
    xdotool(moveTo(0, 0) + "keydown shift click 5 keyup shift");
    ASSERT_TRUE(waitForCount(" ended at", 5, 60)) << window->log();

    std::vector<TouchLine> ends;
    std::vector<int> ids;
    for (const auto& t : touchLines(window->log())) {
        if (t.id == 0) continue;
        if (t.phase == "began") ids.push_back(t.id);
        if (t.phase == "ended") ends.push_back(t);
        EXPECT_NE(t.phase, "cancelled");
    }
    ASSERT_EQ(ids.size(), 4u) << "two fingers for each gesture";
    ASSERT_EQ(ends.size(), 4u);
    for (int g = 0; g < 2; ++g) {
        SCOPED_TRACE(g == 0 ? "pinch" : "turn");
        const TouchLine& a = ends[2 * g];
        const TouchLine& b = ends[2 * g + 1];
        EXPECT_NEAR((a.x + b.x) / 2, pointer.x, 0.1) << "centred on the pointer";
        EXPECT_NEAR((a.y + b.y) / 2, pointer.y, 0.1);
    }
    // Started 120 points apart, two steps of 1.1 each.
    const float spread = std::hypot(ends[1].x - ends[0].x, ends[1].y - ends[0].y);
    EXPECT_NEAR(spread, 120 * 1.1f * 1.1f, 0.2);
    EXPECT_NEAR(ends[1].y, ends[0].y, 0.1) << "a pinch does not turn";
    // A turn keeps the spread, and clockwise on screen puts the right finger lower (y down).
    EXPECT_NEAR(std::hypot(ends[3].x - ends[2].x, ends[3].y - ends[2].y), 120, 0.2);
    EXPECT_GT(ends[3].y, ends[2].y);
}

// The tablet at scale 2 is 1536 x 2048 pixels, more than a desktop screen holds: its window
// opens as large as fits at the tablet's aspect, and a resized window shows the game
// letterboxed, touches following the picture.
class GtkTabletWindowTest : public GtkWindowTest {
protected:
    std::vector<std::string> deviceArgs() const override {
        return {"--device", "tablet", "--scale", "2"};
    }
};

TEST_F(GtkTabletWindowTest, TheWindowFitsTheScreenAndTouchesFollowTheLetterbox) {
    int screenW = 0, screenH = 0;
    ASSERT_EQ(
        std::sscanf(output("xdotool getdisplaygeometry").c_str(), "%d %d", &screenW, &screenH), 2);
    const auto [width, height] = windowSize();
    EXPECT_LE(width, screenW);
    EXPECT_LE(height, screenH) << "the window runs off the screen";
    EXPECT_NEAR(width * 4.0, height * 3.0, 4) << "not at the tablet's aspect";
    // The middle of the window is the middle of the game's 768 x 1024 points.
    TouchLine middle = clickAt(width / 2, height / 2);
    EXPECT_NEAR(middle.x, 384, 1.5);
    EXPECT_NEAR(middle.y, 512, 1.5);

    // Wider than the game: bars left and right of a 600 x 800 picture.
    xdotool("windowsize " + id + " 1200 800");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (windowSize() != std::pair(1200, 800) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(windowSize(), std::pair(1200, 800)) << "the window cannot be resized";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // a frame at the new size
    const TouchLine quarter = clickAt(300 + 150, 200);
    EXPECT_NEAR(quarter.x, 768 / 4.0, 1.5);
    EXPECT_NEAR(quarter.y, 1024 / 4.0, 1.5);
    EXPECT_LT(clickAt(100, 400).x, 0) << "a click on the left bar lies left of the game";
}

// The window shows the game's icon, which it names by the application id.
TEST_F(GtkWindowTest, TheWindowShowsTheGamesIcon) {
    if (std::system("command -v xprop >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xprop is missing (scripts/setup installs it)";
    }
    const std::string icon = output("xprop -id " + id + " _NET_WM_ICON | head -c 200");
    EXPECT_NE(icon.find("_NET_WM_ICON(CARDINAL) ="), std::string::npos) << icon;
}

// The game is one application: a second launch, even from another home, hands over to the running
// one and ends, and the running one comes to the front.
TEST_F(GtkWindowTest, ASecondLaunchHandsOverToTheRunningGame) {
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        GTEST_SKIP() << "no session bus (scripts/test runs one)";
    }
    testsupport::TempDir otherHome;
    Window second(otherHome, deviceArgs());
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.waitForExit(30), 0) << second.log();
    EXPECT_TRUE(window->waitForLog("Launched again", 10)) << window->log();
    EXPECT_EQ(second.log().find("Showing scene"), std::string::npos) << second.log();
}

// Under a decimal-comma locale the window takes the player's locale but keeps numbers in C: the
// touch lines it logs read as they do under C.
class GtkWindowLocaleTest : public ::testing::TestWithParam<const char*> {};

TEST_P(GtkWindowLocaleTest, NumbersStayInTheCLocale) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (scripts/test runs one)";
    if (locale_t known = newlocale(LC_ALL_MASK, GetParam(), locale_t(0))) {
        freelocale(known);
    } else {
        GTEST_SKIP() << GetParam() << " is not generated here (scripts/setup generates it)";
    }
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xdotool is missing (scripts/setup installs it)";
    }
    testsupport::TempDir dir;
    Window window(dir, {"--device", "phone", "--scale", "1"}, GetParam());
    ASSERT_TRUE(window.started());
    ASSERT_TRUE(window.waitForLog("Intro movie over", 60)) << window.log();
    std::string id = output("timeout 20 xdotool search --sync --onlyvisible --pid " +
                            std::to_string(window.pid()) + " | head -n 1");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    ASSERT_FALSE(id.empty()) << "no window";
    ASSERT_EQ(std::system(("xdotool mousemove --window " + id + " 100 200 click 1").c_str()), 0);
    ASSERT_TRUE(window.waitForLog("Touch 0 ended", 10)) << window.log();
    const auto lines = touchLines(window.log());
    ASSERT_EQ(lines.size(), 2u) << window.log();
    EXPECT_NE(window.log().find("Touch 0 ended at " + std::to_string(int(lines[1].x)) + "."),
              std::string::npos)
        << window.log();
}

INSTANTIATE_TEST_SUITE_P(Locales, GtkWindowLocaleTest,
                         ::testing::Values("de_DE.UTF-8", "tr_TR.UTF-8"),
                         [](const auto& info) { return std::string(info.param).substr(0, 2); });

}  // namespace
