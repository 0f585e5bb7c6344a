#include "hosts/headless/HeadlessMovieView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/movie/linux/MovieDuration.h"
#include "platform/runloop/VirtualRunLoop.h"

namespace {

struct Reports : platform::MovieView::Listener {
    void movieEnded() override { ++ended; }
    void movieTapped() override { ++tapped; }
    void movieFailed() override { ++failed; }
    int ended = 0, tapped = 0, failed = 0;
};

// Without DRESSUP_BUNDLE the path starts at the root folder, so the movie is found only when the
// variable names the folder holding it.
std::string builtMovie(const char* name) {
    const char* bundle = std::getenv("DRESSUP_BUNDLE");
    return std::string(bundle ? bundle : "") + "/" + name;
}

class HeadlessMovieViewTest : public ::testing::Test {
protected:
    platform::VirtualRunLoop runLoop;
    // Refers to the run loop above, which must stay declared first so that it is destroyed last.
    hosts::HeadlessMovieView view{runLoop};
    Reports reports;
};

TEST_F(HeadlessMovieViewTest, EndsOnceItsRunningTimeHasPassedOnTheRunLoopsClock) {
    const double seconds = *platform::readMovieDuration(builtMovie("intromovie.mp4"));
    ASSERT_TRUE(view.play(builtMovie("intromovie.mp4"), &reports));
    EXPECT_TRUE(view.isShowing());
    // Stops 0.05 s short of the end; the next 0.1 s carries the clock 0.05 s past it.
    runLoop.advance(seconds - 0.05);
    EXPECT_EQ(reports.ended, 0);
    runLoop.advance(0.1);
    EXPECT_EQ(reports.ended, 1);
    EXPECT_FALSE(view.isShowing());
    EXPECT_FALSE(view.touchBegan()) << "touches reach the game again";
    // A further minute shows that the end is reported only once.
    runLoop.advance(60);
    EXPECT_EQ(reports.ended, 1);
}

TEST_F(HeadlessMovieViewTest, ATouchThatBeganAndEndedOnTheMovieIsATap) {
    ASSERT_TRUE(view.play(builtMovie("intromovie.mp4"), &reports));
    view.touchEnded();  // began before the movie showed
    EXPECT_EQ(reports.tapped, 0);
    EXPECT_TRUE(view.touchBegan());
    view.touchCancelled();
    view.touchEnded();
    EXPECT_EQ(reports.tapped, 0) << "a cancelled touch does not skip";
    EXPECT_TRUE(view.touchBegan());
    view.touchEnded();
    EXPECT_EQ(reports.tapped, 1);

    view.stop();
    runLoop.advance(60);
    EXPECT_EQ(reports.ended, 0) << "nothing after stop";
    EXPECT_FALSE(view.isShowing());
}

TEST_F(HeadlessMovieViewTest, AFileThatIsNoMovieDoesNotStart) {
    EXPECT_FALSE(view.play(builtMovie("no-such-movie.mp4"), &reports));
    EXPECT_FALSE(view.isShowing());
    runLoop.advance(60);
    // The counters only ever go up, so a sum of zero means that none of the three was reported.
    EXPECT_EQ(reports.ended + reports.tapped + reports.failed, 0);
}

}  // namespace
