/*
 * Drives the headless host by single frames, scripted steps and direct touches, on a virtual clock
 * that moves 1/60 s a frame. The tests put up a scene and then compare frame counts, clock times,
 * recorded touches or captured log lines from before and after. Script steps are played in the
 * order of their lines, because later ones rely on the state earlier ones left. Where other
 * threads take part, real sleeps are set against virtual frames to show that frames hold back
 * until the work has answered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Transition.h"
#include "hosts/headless/Script.h"
#include "platform/runloop/BackgroundWorker.h"
#include "platform/runloop/OffThreadWork.h"
#include "tests/platform/Support.h"
#include "tests/support/GLTest.h"

namespace {

using engine::TouchPhase;

// The host and the temporary folder used throughout come from GLTest.
class HeadlessHostTest : public testsupport::GLTest {};

TEST_F(HeadlessHostTest, DelayedCallsAndFramesAdvanceTogetherOnTheVirtualClock) {
    director().runWithScene(engine::Scene::create());
    unsigned framesWhenFired = 0;
    // The callback copies the frame count at the moment it runs, which pins down the order of
    // timers and frames within one step: 0.1 s times 60 is 6, so it must read 6 and neither 5 nor
    // 7.
    host->runLoop().callAfter(0.1, nullptr, [&] { framesWhenFired = director().frameCount(); });
    host->step(6);
    EXPECT_EQ(framesWhenFired, 6u) << "due at 0.1 s: after the sixth frame";
    host->step(1);
    EXPECT_EQ(framesWhenFired, 6u) << "and before the seventh";
    EXPECT_NEAR(director().totalTime(), 7.0 / 60, 1e-9);
}

TEST_F(HeadlessHostTest, PausedDirectorDrawsButHoldsTime) {
    director().runWithScene(engine::Scene::create());
    host->step(3);
    director().pause();
    // Pausing holds the clock but not the frame count: three more frames bring the count from 3 to
    // 6 while the total stays at 3/60 s.
    host->step(3);
    EXPECT_NEAR(director().totalTime(), 3.0 / 60, 1e-9);
    EXPECT_EQ(director().frameCount(), 6u);
    director().resume();
    host->step(1);
    EXPECT_NEAR(director().totalTime(), 3.0 / 60, 1e-9) << "the first frame after resuming is dt 0";
    director().stopAnimation();
    // The count stays at 7 however often the host steps now: three running frames, three paused
    // ones and the one after resuming.
    host->step(2);
    EXPECT_EQ(director().frameCount(), 7u) << "stopped: no frames";
}

// Flattens every batch of touches into single events in order of arrival, so a gesture of two
// fingers leaves two entries for a phase both go through. It is registered by address and lives on
// the test's stack, so a test must take it out of the dispatcher before returning.
struct Recorder : engine::TouchHandler {
    struct Event {
        TouchPhase phase;
        int id;
        engine::Vec2 at;
    };
    std::vector<Event> events;
    void touches(TouchPhase phase, const std::vector<engine::Touch>& touches) override {
        for (const auto& t : touches) events.push_back({phase, t.id, t.location});
    }
    std::size_t count(TouchPhase p) const {
        return std::count_if(events.begin(), events.end(),
                             [p](const Event& e) { return e.phase == p; });
    }
};

TEST_F(HeadlessHostTest, ScriptedGesturesBecomeTouches) {
    director().runWithScene(engine::Scene::create());
    Recorder r;
    director().touchDispatcher().addHandler(&r);
    std::string error;
    auto script = hosts::Script::parse(
        "tap 10 20\n"
        "drag 0 0 60 30 0.5\n"
        "pinch 100 100 2 0.25\n"
        "rotate 100 100 90 0.25\n",
        error);
    ASSERT_TRUE(script) << error;

    ASSERT_TRUE(host->play(script->steps[0], temp.path()));
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_EQ(r.events[0].phase, TouchPhase::Began);
    EXPECT_EQ(r.events[1].phase, TouchPhase::Ended);
    EXPECT_EQ(r.events[1].at, engine::Vec2(10, 20));

    // Emptied before each further gesture, so that the counts and the last events belong to that
    // gesture alone.
    r.events.clear();
    ASSERT_TRUE(host->play(script->steps[1], temp.path()));
    EXPECT_EQ(r.count(TouchPhase::Moved), 30u) << "one move a frame over half a second";
    EXPECT_EQ(r.events.back().at, engine::Vec2(60, 30));

    r.events.clear();
    ASSERT_TRUE(host->play(script->steps[2], temp.path()));
    ASSERT_EQ(r.count(TouchPhase::Ended), 2u);
    // Both fingers lift at the end of a pinch, so the last two events hold their final positions.
    const auto& end0 = r.events[r.events.size() - 2].at;
    const auto& end1 = r.events.back().at;
    EXPECT_NEAR(end0.distance(end1), 160, 0.01) << "two fingers 80 apart, doubled";

    r.events.clear();
    ASSERT_TRUE(host->play(script->steps[3], temp.path()));
    const auto& f0 = r.events[r.events.size() - 2];
    const auto& f1 = r.events.back();
    // Chosen by id, so the check does not depend on which finger lifts last. Finger 1 goes from
    // (160, 100) to (100, 160), staying 60 from the centre (100, 100).
    const engine::Vec2 second = f0.id == 1 ? f0.at : f1.at;
    // Finger 1 starts right of the centre; a quarter turn clockwise on screen puts it below
    // the centre (view y grows downwards).
    EXPECT_NEAR(second.x, 100, 0.01);
    EXPECT_NEAR(second.y, 160, 0.01);
    director().touchDispatcher().removeHandler(&r);
}

TEST_F(HeadlessHostTest, AnOverlayThatTakesATouchGetsAllOfItAndTheGameNone) {
    director().runWithScene(engine::Scene::create());
    Recorder r;
    director().touchDispatcher().addHandler(&r);
    bool covering = true;
    std::vector<TouchPhase> seen;
    // The returned value says whether the overlay takes the touch. What it answers at Began
    // settles the whole touch: the move and the end below still come here, and stay hidden from
    // the game, although the answer has turned to false by then.
    host->setTouchOverlay([&](TouchPhase phase, float, float) {
        seen.push_back(phase);
        return covering;
    });

    host->touchBegan(1, 10, 10);
    covering = false;  // the overlay goes away under a finger that is already down
    host->touchMoved(1, 20, 20);
    host->touchEnded(1, 20, 20);
    EXPECT_EQ(seen,
              (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended}));
    EXPECT_TRUE(r.events.empty());

    // The flag is still false, so the overlay turns this touch down at its start and both phases
    // go on to the recorder.
    host->touchBegan(2, 30, 30);
    host->touchEnded(2, 30, 30);
    EXPECT_EQ(r.count(TouchPhase::Began), 1u) << "a touch the overlay declined reaches the game";
    EXPECT_EQ(r.count(TouchPhase::Ended), 1u);
    // The overlay's callback refers to locals of this test, so it is taken away before they go out
    // of scope.
    host->setTouchOverlay(nullptr);
    director().touchDispatcher().removeHandler(&r);
}

// The road's scripts wait for scenes instead of fixed times: a scene counts once it stands
// alone (a transition into it has ended), and only in a showing newer than the last wait saw.
TEST_F(HeadlessHostTest, WaitingForASceneStepsUntilItStandsAloneInANewShowing) {
    std::string error;
    auto script = hosts::Script::parse(
        "waitfor Title 1\n"
        "waitfor Menu 5\n"
        "waitfor Menu 0.5\n"
        "waitfor Title 2\n",
        error);
    ASSERT_TRUE(script) << error;
    director().runWithScene(engine::Scene::create("Title"));
    host->step();
    // The menu fades in over half a second, starting a second from now.
    host->runLoop().callAfter(1.0, nullptr, [this] {
        director().replaceScene(
            engine::TransitionFade::create(0.5f, engine::Scene::create("Menu")));
    });

    // No wait has seen the launch showing yet, so it counts as new and the step can succeed
    // without a frame.
    const unsigned start = director().frameCount();
    ASSERT_TRUE(host->play(script->steps[0], temp.path())) << "shown at launch";
    EXPECT_EQ(director().frameCount(), start) << "already there: no frame stepped";

    ASSERT_TRUE(host->play(script->steps[1], temp.path()));
    EXPECT_EQ(director().shownSceneName(), "Menu");
    // The replacement comes 1.0 s in and the fade takes 0.5 s, so the menu stands alone at about
    // 1.5 s. The bounds leave 0.05 s (3 frames) below that and 0.1 s (6 frames) above.
    const double shownAt = director().totalTime();
    EXPECT_GT(shownAt, 1.45) << "not while the fade still runs";
    EXPECT_LT(shownAt, 1.6) << "nor long after it ended";

    // Capturing starts only after the steps that succeed, so the two lines expected below are
    // those of the two waits that fail, in script order.
    platform::testsupport::CapturedLog log;
    const unsigned before = director().frameCount();
    EXPECT_FALSE(host->play(script->steps[2], temp.path())) << "the same showing counts once";
    EXPECT_EQ(director().frameCount() - before, 30u) << "half a second of frames, then it gives up";
    EXPECT_FALSE(host->play(script->steps[3], temp.path())) << "a scene no longer shown";
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("line 3"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[1].find("line 4: scene Title"), std::string::npos) << log.lines[1];
    EXPECT_NE(log.lines[1].find("showing Menu"), std::string::npos) << log.lines[1];
}

// Work on other threads takes no time on the virtual clock: a wait lets it finish before each
// frame, so a slow machine's idle frames do not run out while a decode or a still is on its way.
TEST_F(HeadlessHostTest, WaitsLetWorkOnOtherThreadsFinishBeforeEachFrame) {
    std::string error;
    auto script = hosts::Script::parse("waitfor Menu 0.1\nwait 0.1\n", error);
    ASSERT_TRUE(script) << error;
    director().runWithScene(engine::Scene::create("Title"));
    host->step();
    // The count is read through a static function and not from this host, so the test compares
    // with the value found here instead of zero.
    const int before = platform::OffThreadWork::underWay();
    // Far longer in real time than the six idle frames the wait allows take.
    auto slowWork = [this](platform::OffThreadWork::Ticket work, std::function<void()> answer) {
        return std::thread([this, work = std::move(work), answer = std::move(answer)]() mutable {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            host->runLoop().postToMain([work = std::move(work), answer] { answer(); });
        });
    };
    const unsigned start = director().frameCount();
    // The ticket is taken on this thread before the new one starts, so the work already counts
    // when the step begins to play. Until the join, the checks are EXPECT and not ASSERT: an early
    // return would destroy a thread still joinable, which ends the process.
    std::thread menu = slowWork(platform::OffThreadWork::begin(),
                                [this] { director().replaceScene(engine::Scene::create("Menu")); });
    EXPECT_EQ(platform::OffThreadWork::underWay(), before + 1);
    EXPECT_TRUE(host->play(script->steps[0], temp.path()));
    menu.join();
    // The wait allows 0.1 s, or 6 frames, while the work sleeps 300 ms of real time. One frame is
    // enough, because the scene change was already queued when that frame ran.
    EXPECT_EQ(director().frameCount() - start, 1u) << "the answer came before the first frame";
    EXPECT_EQ(platform::OffThreadWork::underWay(), before) << "once the answer has run";

    unsigned answeredAt = 0;
    std::thread late =
        slowWork(platform::OffThreadWork::begin(), [&] { answeredAt = director().frameCount(); });
    const unsigned waitStart = director().frameCount();
    EXPECT_TRUE(host->play(script->steps[1], temp.path()));
    late.join();
    // The answer noted the frame count when it ran. Equal to the count at the start, it shows that
    // none of the wait's 6 frames went ahead of it.
    EXPECT_EQ(answeredAt, waitStart) << "before the timed wait's first frame";
    EXPECT_EQ(director().frameCount() - waitStart, 6u);
}

// Not only waits: every frame a run plays, a gesture's as a wait's, the launch's as the
// monkey's, lets work on other threads finish first.
TEST_F(HeadlessHostTest, EveryPlayedFrameLetsWorkOnOtherThreadsFinishFirst) {
    std::string error;
    auto script = hosts::Script::parse("tap 10 10\ndrag 10 10 50 50 0.1\n", error);
    ASSERT_TRUE(script) << error;
    director().runWithScene(engine::Scene::create("Title"));
    host->step();
    const auto slowly = [this](unsigned& answeredAt) {
        // The capture takes the ticket on the calling thread, so the work counts before the thread
        // has run at all. The frame count is written through a reference to the caller's variable,
        // which is why the caller joins the thread and lets the answer run before leaving that
        // scope.
        return std::thread([this, &answeredAt, work = platform::OffThreadWork::begin()]() mutable {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            host->runLoop().postToMain(
                [this, &answeredAt, work] { answeredAt = director().frameCount(); });
        });
    };
    // The tap and the drag each get slow work of their own, so neither can pass on the strength of
    // an answer that the other waited for.
    for (const auto& step : script->steps) {
        SCOPED_TRACE(step.line);
        unsigned answeredAt = 0;
        std::thread work = slowly(answeredAt);
        const unsigned start = director().frameCount();
        EXPECT_TRUE(host->play(step, temp.path()));
        work.join();
        EXPECT_EQ(answeredAt, start) << "before the step's first frame";
    }
    unsigned answeredAt = 0;
    std::thread work = slowly(answeredAt);
    const unsigned start = director().frameCount();
    // Plays a plain number of frames without a script step; these must hold back for the work in
    // the same way.
    host->play(2);
    work.join();
    EXPECT_EQ(answeredAt, start) << "before the first of the frames played";
}

// The game ends while work on another thread is held (a photo still being written): the host
// goes only once that work has ended, so it never answers through a run loop already freed
// and nothing it writes is cut off.
TEST_F(HeadlessHostTest, GoingWaitsForWorkStillUnderWayOnOtherThreads) {
    director().runWithScene(engine::Scene::create());
    host->step();
    platform::BackgroundWorker::Queue queue("held");
    std::atomic<bool> release{false}, ended{false};
    // The work spins until it is released, and its answer is bound for the host's run loop, so
    // that loop has to outlive the work.
    queue.post(
        [&]() -> platform::BackgroundWorker::Answer {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ended = true;
            return [] {};
        },
        &host->runLoop());
    // The release has to come from another thread: this one is blocked in the reset below until
    // the work ends, so a release placed after it would never be reached.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        release = true;
    });
    // Destroys the host while the work is still held, for about 300 ms. If this returned at once,
    // the flag checked next would still be false. The host is null from here on, so nothing later
    // in the test may use it.
    host.reset();
    EXPECT_TRUE(ended) << "the host went before the work had ended";
    releaser.join();
    queue.finish();
}

TEST_F(HeadlessHostTest, AScriptStepPressesAButtonOfTheAlertShowing) {
    std::string error;
    auto script = hosts::Script::parse("alert 1\nalert 0\n", error);
    ASSERT_TRUE(script) << error;
    director().runWithScene(engine::Scene::create());
    std::vector<int> pressed;
    // The callback gets the index of the pressed button, so "alert 1" must report 1. The press
    // also closes the alert, which leaves the second step nothing to press.
    host->alerts().show({"Two buttons", "", "Yes", {"No"}}, [&](int i) { pressed.push_back(i); });
    ASSERT_TRUE(host->play(script->steps[0], temp.path()));
    EXPECT_EQ(pressed, std::vector<int>{1});
    platform::testsupport::CapturedLog log;
    EXPECT_FALSE(host->play(script->steps[1], temp.path())) << "no alert is showing any more";
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("line 2: no alert"), std::string::npos) << log.lines[0];
}

// The photo step answers the game's request when it comes, through the run loop, and gives
// up on the line when none comes in time.
TEST_F(HeadlessHostTest, AScriptStepAnswersThePhotoLibraryOnceItIsAskedFor) {
    std::string error;
    // The third argument is the folder that photo names are joined to: a.jpg becomes road/a.jpg in
    // the answer.
    auto script = hosts::Script::parse("photo a.jpg\nphoto cancel\nphoto b.jpg\n", error, "road");
    ASSERT_TRUE(script) << error;
    director().runWithScene(engine::Scene::create());
    std::vector<std::optional<std::string>> answers;
    auto ask = [&] {
        host->photoPicker().pick({10, 20, 30, 40},
                                 [&](std::optional<std::string> path) { answers.push_back(path); });
    };
    // Asked a little after the step starts waiting, as the workbench asks 0.3 s after a tap.
    host->runLoop().callAfter(0.3, nullptr, ask);
    ASSERT_TRUE(host->play(script->steps[0], temp.path()));
    ASSERT_EQ(answers.size(), 1u) << "answered once, through the run loop";
    EXPECT_EQ(answers[0], "road/a.jpg");
    EXPECT_FLOAT_EQ(host->photoPicker().anchor().width, 30);

    ask();
    // The second request displaces the first, but even that empty answer is delivered only when
    // the run loop turns, so the count stays at 1 here. The cancel step then answers the second
    // request, which makes 3 answers to 3 requests.
    ask();
    EXPECT_EQ(answers.size(), 1u) << "an answer waits for the run loop";
    ASSERT_TRUE(host->play(script->steps[1], temp.path()));
    ASSERT_EQ(answers.size(), 3u) << "a second request closes the first with nothing";
    EXPECT_EQ(answers[1], std::nullopt);
    EXPECT_EQ(answers[2], std::nullopt) << "a cancel picks nothing";
    EXPECT_EQ(host->photoPicker().requests(), 3);

    platform::testsupport::CapturedLog log;
    const unsigned before = director().frameCount();
    EXPECT_FALSE(host->play(script->steps[2], temp.path())) << "nothing asks any more";
    EXPECT_EQ(director().frameCount() - before, 600u) << "ten seconds of frames, then it gives up";
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("line 3: the photo library was not opened"), std::string::npos)
        << log.lines[0];
    EXPECT_EQ(answers.size(), 3u);
}

// Runs the same check for several device profiles by overriding the profile that GLTest provides.
// The result of the lookup is dereferenced unchecked, so each name and scale listed below must be
// a pair it knows.
class ProfileSizeTest : public testsupport::GLTest,
                        public ::testing::WithParamInterface<std::tuple<const char*, int>> {
protected:
    platform::DeviceProfile profile() const override {
        return *platform::DeviceProfile::named(std::get<0>(GetParam()), std::get<1>(GetParam()));
    }
};

TEST_P(ProfileSizeTest, ScreenshotsHaveTheProfilesPixelSize) {
    director().runWithScene(engine::Scene::create());
    host->step();
    const std::string path = temp.file("shot.png");
    ASSERT_TRUE(host->screenshot(path));
    auto image = engine::Image::loadPNG(path);
    ASSERT_TRUE(image);
    // The image is measured in pixels and the director's window in points. The phone is listed at
    // scales 1 and 2 so that the two units are told apart, which scale 1 alone could not do.
    EXPECT_EQ(image->width, profile().widthPixels());
    EXPECT_EQ(image->height, profile().heightPixels());
    EXPECT_EQ(director().winSize(),
              engine::Size(float(profile().widthPoints), float(profile().heightPoints)));
}

INSTANTIATE_TEST_SUITE_P(Profiles, ProfileSizeTest,
                         ::testing::Values(std::make_tuple("phone", 1), std::make_tuple("phone", 2),
                                           std::make_tuple("phone-tall", 2),
                                           std::make_tuple("tablet", 1)));

}  // namespace
