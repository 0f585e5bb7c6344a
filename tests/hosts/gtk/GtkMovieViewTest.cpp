// The window's movie view on a real display: what it reports for a movie that plays, a file
// that is not there, and a GTK without a media backend (GTK_MEDIA=none), where the intro must
// not stand white for ever.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "hosts/gtk/GtkMovieView.h"
#include "tests/hosts/gtk/GameWindow.h"
#include "tests/support/SpinMainLoop.h"

extern char** environ;

namespace {

constexpr const char* kNoBackendTest = "GtkMovieViewTest.WithoutAMediaBackendTheMovieFailsAtOnce";

struct Reports : platform::MovieView::Listener {
    std::vector<std::string> heard;
    void movieEnded() override { heard.push_back("ended"); }
    void movieTapped() override { heard.push_back("tapped"); }
    void movieFailed() override { heard.push_back("failed"); }
};

std::string introMovie() {
    const char* bundle = std::getenv("DRESSUP_BUNDLE");
    return std::string(bundle ? bundle : ".") + "/intromovie.mp4";
}

class GtkMovieViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gtk_init_check()) GTEST_SKIP() << "no display (scripts/test runs one)";
        const auto shown = testsupport::presentGameWindow(320, 480);
        window = shown.window;
        overlay = shown.overlay;
        view.attach(overlay, 320, 480);
    }

    void TearDown() override {
        view.stop();
        view.attach(nullptr, 0, 0);
        if (window) gtk_window_destroy(GTK_WINDOW(window));
        testsupport::spin(0.2);
    }

    bool layerInOverlay() const {
        int children = 0;
        for (GtkWidget* c = gtk_widget_get_first_child(overlay); c;
             c = gtk_widget_get_next_sibling(c)) {
            ++children;
        }
        return children > 1;  // the game's layer and the movie's
    }

    // Plays `path`; a movie that cannot play must either refuse at once (nothing shown,
    // nothing reported) or report its failure soon, and take its layer away either way.
    void expectFailure(const std::string& path) {
        if (view.play(path, &reports)) {
            EXPECT_TRUE(testsupport::spinUntil([&] { return !reports.heard.empty(); }, 20))
                << "the movie neither refused nor reported: the screen stays white";
            testsupport::spin(0.3);  // nothing more comes
            EXPECT_EQ(reports.heard, std::vector<std::string>{"failed"});
        } else {
            testsupport::spin(0.3);
            EXPECT_TRUE(reports.heard.empty()) << "a refused movie reports nothing";
        }
        EXPECT_FALSE(view.isShowing());
        EXPECT_FALSE(layerInOverlay());
    }

    GtkWidget* window = nullptr;
    GtkWidget* overlay = nullptr;
    int before = 0;
    hosts::GtkMovieView view{[this] { ++before; }};
    Reports reports;
};

TEST_F(GtkMovieViewTest, AMovieShowsOverTheGameAndReportsItsEnd) {
    ASSERT_TRUE(view.play(introMovie(), &reports));
    EXPECT_TRUE(view.isShowing());
    EXPECT_TRUE(layerInOverlay());
    // A few seconds of film; a loaded machine may take much longer.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !reports.heard.empty(); }, 120));
    EXPECT_EQ(reports.heard, std::vector<std::string>{"ended"});
    EXPECT_GE(before, 1) << "the game's context is made current before it hears";
    EXPECT_FALSE(view.isShowing());
    EXPECT_FALSE(layerInOverlay());
}

// Held until the window's first frame, the movie stands white over the game without opening
// its file, however long that takes; the first frame starts it.
TEST_F(GtkMovieViewTest, AHeldMovieWaitsWhiteForTheFirstFrame) {
    view.holdUntilFirstFrame();
    ASSERT_TRUE(view.play(introMovie(), &reports));
    EXPECT_TRUE(view.isShowing());
    EXPECT_TRUE(layerInOverlay());
    testsupport::spin(4);  // longer than the film
    EXPECT_TRUE(reports.heard.empty()) << "it played before the first frame";
    view.firstFrameShown();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !reports.heard.empty(); }, 120));
    EXPECT_EQ(reports.heard, std::vector<std::string>{"ended"});
    EXPECT_FALSE(layerInOverlay());
}

// A movie stopped (skipped) while it waited is gone: the first frame starts nothing.
TEST_F(GtkMovieViewTest, AHeldMovieStoppedBeforeTheFirstFrameNeverStarts) {
    view.holdUntilFirstFrame();
    ASSERT_TRUE(view.play(introMovie(), &reports));
    view.stop();
    EXPECT_FALSE(layerInOverlay());
    view.firstFrameShown();
    testsupport::spin(0.5);
    EXPECT_TRUE(reports.heard.empty());
    EXPECT_FALSE(view.isShowing());
    EXPECT_FALSE(layerInOverlay());
}

TEST_F(GtkMovieViewTest, AMissingFileFails) {
    expectFailure("/nonexistent/intromovie.mp4");
}

TEST_F(GtkMovieViewTest, WithoutAMediaBackendTheMovieFailsAtOnce) {
    const char* media = std::getenv("GTK_MEDIA");
    if (media && std::strcmp(media, "none") == 0) {
        expectFailure(introMovie());
        return;
    }
    // GTK picks its media backend once per process: the case runs in a child of its own.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "GTK_MEDIA=", 10) != 0) env.emplace_back(*e);
    }
    env.emplace_back("GTK_MEDIA=none");
    std::vector<std::string> args = {"/proc/self/exe",
                                     std::string("--gtest_filter=") + kNoBackendTest};
    std::vector<char*> envp, argv;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the case failed with GTK_MEDIA=none (its output above)";
}

}  // namespace
