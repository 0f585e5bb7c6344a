/*
 * Follows a movie from a play request to the scene that comes after it, with a recording view in
 * place of a real player. The first part drives MoviePlayer alone: a delegate hears the start,
 * then one report of cancelled or finished that arrives through the run loop. The second part puts
 * IntroMovie on the director and checks that the different ends of a movie lead to the next scene
 * by a cross-fade. The movie player is shared state, so the fixture detaches the delegate and
 * cancels playback after each test.
 */
#include "game/app/IntroMovie.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Transition.h"
#include "game/app/MoviePlayer.h"
#include "game/app/PlatformMoviePlayer.h"
#include "game/app/VideoPlayerDelegate.h"
#include "platform/app/ApplicationNotifications.h"
#include "platform/app/DeviceProfile.h"
#include "platform/files/Files.h"
#include "platform/movie/RecordingMovieView.h"
#include "tests/support/GLTest.h"

namespace {

using game::MoviePlayer;

struct CountingDelegate : game::VideoPlayerDelegate {
    void movieStartsPlaying() override { ++starts; }
    void moviePlaybackCancelled() override { ++cancelled; }
    void moviePlaybackFinished() override { ++finished; }
    int starts = 0, cancelled = 0, finished = 0;
};

class MovieFixture : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A fatal assertion returns only from the function it is in, so a failed base set-up still
        // comes back here; without this check the lines below would go on with a half-made
        // fixture.
        if (HasFatalFailure()) return;
        platform::Services::current().movie = &view;
        writeFile(bundleFile("intromovie.mp4"));
        writeFile(bundleFile("intromovie-hd2.mp4"));
    }
    void TearDown() override {
        // The delegate is cleared before cancelling because the tests' delegates are locals,
        // already destroyed by now; a cancel report sent to one would reach a dead object.
        MoviePlayer::setDelegate(nullptr);
        MoviePlayer::cancelPlaying();
        GLTest::TearDown();
    }
    static void writeFile(const std::string& path) {
        ASSERT_TRUE(platform::Files::writeFileAtomically(path, "movie", 5));
    }
    // Lets the run loop's due calls run.
    void settle() { host->step(2); }

    platform::RecordingMovieView view;
};

// ---- The player tells its delegate exactly once, however the movie ends

struct EndCase {
    const char* what;
    const char* file;
    bool startable;
    // Left empty for the cases that end by themselves because the movie cannot be found or
    // started.
    std::function<void(platform::RecordingMovieView&)> end;
    int cancelled, finished;
};

class MoviePlayerEndTest : public MovieFixture, public ::testing::WithParamInterface<EndCase> {};

TEST_P(MoviePlayerEndTest, TheDelegateIsToldOnce) {
    const EndCase& c = GetParam();
    CountingDelegate delegate;
    MoviePlayer::setDelegate(&delegate);
    view.startable = c.startable;
    MoviePlayer::playMovieWithFile(c.file);
    EXPECT_EQ(delegate.starts, 1);
    // Even a missing file or a player that cannot start is reported on a later step of the run
    // loop, so the caller does not hear of an end before playMovieWithFile returns.
    EXPECT_EQ(delegate.cancelled + delegate.finished, 0) << "never from inside the request";
    settle();
    if (c.end) c.end(view);
    settle();
    // Whatever comes after the first report changes nothing.
    view.end();
    view.tap();
    view.fail();
    MoviePlayer::cancelPlaying();
    settle();
    EXPECT_EQ(delegate.cancelled, c.cancelled);
    EXPECT_EQ(delegate.finished, c.finished);
    EXPECT_FALSE(view.isShowing());
    EXPECT_FALSE(MoviePlayer::player().isPlaying());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, MoviePlayerEndTest,
    ::testing::Values(
        EndCase{"natural end", "intromovie.mp4", true, [](auto& v) { v.end(); }, 0, 1},
        EndCase{"tap", "intromovie.mp4", true, [](auto& v) { v.tap(); }, 1, 0},
        EndCase{"cancel", "intromovie.mp4", true, [](auto&) { MoviePlayer::cancelPlaying(); }, 1,
                0},
        EndCase{"player error", "intromovie.mp4", true, [](auto& v) { v.fail(); }, 1, 0},
        EndCase{"player cannot start", "intromovie.mp4", false, nullptr, 1, 0},
        EndCase{"missing file", "none.mp4", true, nullptr, 1, 0},
        EndCase{"empty name", "", true, nullptr, 1, 0}),
    [](const auto& info) {
        // Googletest accepts letters, digits and underscores in a parameter name, so "player
        // cannot start" becomes player_cannot_start.
        std::string name = info.param.what;
        for (char& ch : name) {
            if (ch == ' ') ch = '_';
        }
        return name;
    });

TEST_F(MovieFixture, AMissingMovieIsReportedEvenWithoutAMovieView) {
    platform::Services::current().movie = nullptr;
    CountingDelegate delegate;
    MoviePlayer::setDelegate(&delegate);
    MoviePlayer::playMovieWithFile("intromovie.mp4");
    settle();
    EXPECT_EQ(delegate.cancelled, 1);
}

TEST_F(MovieFixture, FindsTheFileInTheCachesFirstThenTheBundleThenWithoutIPad) {
    MoviePlayer::playMovieWithFile("intromovie.mp4");
    ASSERT_EQ(view.plays.size(), 1u);
    EXPECT_EQ(view.plays.back(), bundleFile("intromovie.mp4"));

    // No file carries the -iPad name, so the lookup drops that part and finds the plain one in the
    // bundle.
    MoviePlayer::playMovieWithFile("intromovie-iPad.mp4");
    ASSERT_EQ(view.plays.size(), 2u);
    EXPECT_EQ(view.plays.back(), bundleFile("intromovie.mp4")) << "the name without -iPad";

    // The bundle's copy is still there, so the path played next shows which place is searched
    // first.
    writeFile(files->cachesPath() + "/intromovie.mp4");
    MoviePlayer::playMovieWithFile("intromovie.mp4");
    ASSERT_EQ(view.plays.size(), 3u);
    EXPECT_EQ(view.plays.back(), files->cachesPath() + "/intromovie.mp4");
    // Three plays give two stops, as the first had nothing to replace.
    EXPECT_EQ(view.stops, 2) << "each new movie replaces the one showing";
}

TEST_F(MovieFixture, RequestsFromAnotherThreadWaitForTheMainLoop) {
    CountingDelegate delegate;
    MoviePlayer::setDelegate(&delegate);
    MoviePlayer::playMovieWithFile("intromovie.mp4");
    // The join means the request has been made by the next line, yet the movie still shows: the
    // cancel waits for the loop that settle steps.
    std::thread([] { MoviePlayer::cancelPlaying(); }).join();
    EXPECT_TRUE(view.isShowing());
    EXPECT_EQ(delegate.cancelled, 0);
    settle();
    EXPECT_FALSE(view.isShowing());
    EXPECT_EQ(delegate.cancelled, 1);
}

// ---- The intro scene

class IntroMovieTest : public MovieFixture {
protected:
    std::shared_ptr<game::IntroMovie> start(const std::string& file = "intromovie.mp4") {
        // The next scene is kept in the fixture so that handedOver can compare it with the running
        // one. The intro is handed back too, and a caller that drops it leaves its lifetime to the
        // director.
        next = engine::Scene::create();
        auto intro = game::IntroMovie::sceneWithMovieFile(file, next);
        director().runWithScene(intro);
        host->step();
        return intro;
    }
    // Steps through the cross-fade; true when the next scene runs.
    bool handedOver() {
        // The extra 0.05 s leaves room for frames that do not line up with the end of the
        // cross-fade.
        host->stepSeconds(game::IntroMovie::kHandOverTime + 0.05);
        return director().runningScene() == next;
    }
    std::shared_ptr<engine::Scene> next;
};

TEST_F(IntroMovieTest, WhiteUnderTheMovieUntilItEndsThenCrossFadesToTheNextScene) {
    // A weak pointer, since a strong one held here would keep the intro alive and the last check
    // could not pass.
    std::weak_ptr<game::IntroMovie> intro = start();
    ASSERT_EQ(view.plays.size(), 1u);
    auto white = std::dynamic_pointer_cast<engine::LayerColor>(intro.lock()->children().at(0));
    ASSERT_TRUE(white);
    EXPECT_EQ(white->color(), (engine::Color3B{255, 255, 255}));
    EXPECT_EQ(white->opacity(), 255);

    host->stepSeconds(5);
    EXPECT_EQ(director().runningScene(), intro.lock()) << "the movie is still showing";
    view.end();
    host->step();
    EXPECT_TRUE(std::dynamic_pointer_cast<engine::TransitionCrossFade>(director().runningScene()));
    EXPECT_TRUE(handedOver());
    EXPECT_TRUE(intro.expired()) << "the intro goes after the cross-fade";
}

TEST_F(IntroMovieTest, ATapAMissingMovieOrAPlayerErrorAllReachTheNextScene) {
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"tap", [this] { view.tap(); }},
        {"error", [this] { view.fail(); }},
    };
    for (const auto& [what, way] : ways) {
        start();
        way();
        EXPECT_TRUE(handedOver()) << what;
    }
    start("missing.mp4");
    EXPECT_TRUE(handedOver()) << "missing movie";
    view.startable = false;
    start();
    EXPECT_TRUE(handedOver()) << "player that cannot start";
}

TEST_F(IntroMovieTest, FreedWhileTheMovieShowsTheMovieGoesAndNobodyIsTold) {
    start();
    ASSERT_TRUE(view.isShowing());
    // The pointer from start was dropped, so ending the director frees the intro in the middle of
    // its movie. The null delegate afterwards shows that the intro detached itself.
    director().end();
    EXPECT_FALSE(view.isShowing());
    EXPECT_EQ(MoviePlayer::player().delegate(), nullptr);
}

struct OrientationCase {
    const char* device;
    int orientation;
    float rotation;
};

class IntroMovieOrientationTest : public IntroMovieTest,
                                  public ::testing::WithParamInterface<OrientationCase> {
protected:
    platform::DeviceProfile profile() const override {
        return *platform::DeviceProfile::named(GetParam().device, 2);
    }
};

TEST_P(IntroMovieOrientationTest, OnlyATabletTurnsTheMovie) {
    start();
    view.rotation = 90;  // a value no answer gives, to see whether it was set
    notifications.post(platform::kDeviceOrientationDidChangeNotification, nullptr,
                       GetParam().orientation);
    // Tablet orientations 3 and 4 and both phone rows expect 90, meaning the rotation was left
    // untouched; tablet orientation 2 sets 180 and orientation 1 sets 0.
    EXPECT_EQ(view.rotation, GetParam().rotation);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, IntroMovieOrientationTest,
    ::testing::Values(OrientationCase{"tablet", 2, 180}, OrientationCase{"tablet", 1, 0},
                      OrientationCase{"tablet", 3, 90}, OrientationCase{"tablet", 4, 90},
                      OrientationCase{"phone", 2, 90}, OrientationCase{"phone", 1, 90}));

TEST(IntroMovieFileTest, OnlyARetinaTabletPlaysTheHd2Movie) {
    struct Case {
        const char* device;
        int scale;
        const char* file;
    };
    for (const Case& c :
         {Case{"tablet", 2, "intromovie-hd2.mp4"}, Case{"tablet", 1, "intromovie.mp4"},
          Case{"phone", 2, "intromovie.mp4"}, Case{"phone-tall", 2, "intromovie.mp4"}}) {
        const auto device = *platform::DeviceProfile::named(c.device, c.scale);
        auto host = hosts::HeadlessHost::create(device);
        ASSERT_TRUE(host);
        // Locals go in reverse order, so the scoped services are undone before the host and the
        // device they point to are destroyed.
        platform::ScopedServices services(platform::Services{.device = &device});
        EXPECT_EQ(game::IntroMovie::movieFileForDevice("intromovie.mp4"), c.file)
            << c.device << " at " << c.scale;
    }
}

}  // namespace
