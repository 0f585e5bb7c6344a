/*
 * Runs the title screen on a headless host and checks where its nodes stand, what it plays and
 * reports, and how it answers touches. A setting the screen needs while it is built is written
 * before start(), which runs the scene for one frame and hands back the live layer. After that
 * wait() moves virtual time on, so each check depends on the sum of the waits before it. Sounds
 * and usage events land in the fixture's recorders, which the tests read back. The parameterised
 * tests run once per device name, the others on the default phone.
 */
#include "game/scenes/MainMenuLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "game/MivoSpriggle/QKParentalLock.h"
#include "game/scenes/CharacterMenu.h"
#include "platform/app/ApplicationNotifications.h"
#include "platform/gate/RecordingParentalLockView.h"
#include "tests/game/scenes/MenuFixture.h"
#include "tests/platform/Support.h"
#include "tests/support/OpaqueArt.h"

namespace {

using engine::Vec2;
using game::MainMenuLayer;

class TitleTest : public testsupport::MenuFixture {
protected:
    // Null when the running scene holds no such layer, which is why the first test asserts on the
    // result before using it.
    std::shared_ptr<MainMenuLayer> start() {
        run(MainMenuLayer::scene());
        return runningLayer<MainMenuLayer>();
    }
    // Once the button has grown, its only actions are the pulses, each with the pulse's tag.
    std::size_t pulses(const MainMenuLayer& title) {
        // The action manager finds actions by their target's address, so the raw pointer is
        // enough. The tag lookup comes first because the count covers every action on the button:
        // while it is still growing, that count would not be of pulses.
        auto* button = title.playButton().get();
        auto& actions = director().actionManager();
        if (!actions.getActionByTag(MainMenuLayer::kPulseTag, button)) return 0;
        return actions.numberOfRunningActionsInTarget(button);
    }
};

class TitleDeviceTest : public TitleTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The fixture builds its device profile from this name, so the parameter decides window size
    // and whether pad() holds.
    std::string deviceName() const override { return GetParam(); }
};

TEST_P(TitleDeviceTest, TheEntranceRunsOnItsTimeline) {
    defaults.setBool("sound_enabled", true);
    auto title = start();
    ASSERT_TRUE(title && title->playButton() && title->title() && title->background());
    EXPECT_EQ(testsupport::expectOpaqueArtCoversTheWindow(*title), 1) << "the background";
    // Offsets double on a tablet: the title starts 80 points above the window on a phone and 160
    // on a tablet.
    const float u = pad() ? 2 : 1;
    const Vec2 M{win().width / 2, win().height / 2};

    EXPECT_EQ(title->background()->position(), M);
    EXPECT_EQ(title->titleHolder()->position(), M + Vec2(-16 * u, -18 * u));
    EXPECT_EQ(title->titleHolder()->zOrder(), 1);
    EXPECT_EQ(title->menu()->zOrder(), 100);
    EXPECT_EQ(title->title()->anchorPoint(), Vec2(0.5f, 0));
    EXPECT_EQ(title->title()->position(), Vec2(0, win().height + 80 * u));
    EXPECT_EQ(title->playButton()->position(), M + Vec2(0, 40 * u));
    EXPECT_EQ(title->playButton()->scaleY(), 0) << "flat until it grows";
    EXPECT_EQ(title->playButton()->scaleX(), 1);
    const auto parents = title->parents()->contentSize();
    // Half its own size in from the left and top edges, and 2 * u further down from the top.
    EXPECT_EQ(title->parents()->position(),
              Vec2(parents.width / 2, win().height - parents.height / 2 - 2 * u));

    // Sounds of the way in: the logo once, the room tone looping.
    ASSERT_FALSE(sound.sources.empty());
    EXPECT_EQ(sound.sources.back()->file(), MainMenuLayer::kSoundLogo);
    EXPECT_EQ(sound.sources.back()->playCount(), 1);
    EXPECT_FALSE(sound.sources.back()->isLooping());
    EXPECT_EQ(sound.music.file, MainMenuLayer::kRoomTone);
    EXPECT_TRUE(sound.music.loop);
    EXPECT_EQ(sound.music.volume, 1.0f);
    EXPECT_FALSE(sound.muted);

    // The waits add up: 0.65, 0.85, 1.25, 1.35 and 3.25 s. The first two stand on either side of
    // the moment the button starts to grow, so a start that is too early or too late fails one of
    // them.
    wait(0.65);
    EXPECT_EQ(title->playButton()->scaleY(), 0);
    EXPECT_EQ(title->title()->position(), Vec2(0, win().height + 80 * u));
    EXPECT_TRUE(sound.effectsPlayed(MainMenuLayer::kDetailOpen).empty());

    wait(0.2);  // 0.85 s
    ASSERT_EQ(sound.effectsPlayed(MainMenuLayer::kDetailOpen).size(), 1u);
    EXPECT_EQ(sound.effectsPlayed(MainMenuLayer::kDetailOpen)[0].pitch, 1.0f);

    wait(0.4);  // 1.25 s: the button stands in place and pulses once
    // From 40 * u above the middle to 86 * u below it, a drop of 126 points on a phone and 252 on
    // a tablet.
    EXPECT_NEAR(title->playButton()->position().y, M.y - 86 * u, 0.5f);
    EXPECT_EQ(pulses(*title), 1u);

    wait(0.1);  // 1.35 s: the title has landed and squashes
    EXPECT_EQ(title->title()->position(), Vec2(0, -17 * u));
    // The list holds both plays so far, so index 1 is the one added since the check at 0.85 s,
    // told apart by its lower pitch.
    const auto second = sound.effectsPlayed(MainMenuLayer::kDetailOpen);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_FLOAT_EQ(second[1].pitch, 0.9f);
    EXPECT_EQ(second[1].pan, 0);
    EXPECT_EQ(second[1].gain, 1.0f);

    wait(1.9);  // 3.25 s: the title settles and the second pulse starts
    EXPECT_EQ(title->title()->scaleY(), 1);
    EXPECT_EQ(title->titleHolder()->scaleX(), 1);
    EXPECT_EQ(pulses(*title), 2u);
}

// Covers every TEST_P of the suite, including the washing line test defined further down.
INSTANTIATE_TEST_SUITE_P(Devices, TitleDeviceTest,
                         ::testing::Values("phone", "phone-tall", "tablet"));

TEST_F(TitleTest, TheDoublePulseStaysBounded) {
    auto title = start();
    // Ten minutes of the two pulses, which are actions alone: the actions are stepped at the
    // frame's step, without drawing the frames.
    const double dt = hosts::HeadlessHost::kFrameDt;
    // Rounded, because a quotient that falls just short of a whole number would lose a frame per
    // second if it were cut off.
    const int framesPerSecond = int(std::lround(1 / dt));
    // Starting values outside the expected range, so that the first sample replaces both.
    float lowest = 10, highest = 0;
    for (int i = 0; i < 600; ++i) {
        for (int f = 0; f < framesPerSecond; ++f) director().actionManager().update(float(dt));
        // Sampled once per simulated second, 600 times in all; a scale that crept a little with
        // each pulse would have left the bounds by the end.
        lowest = std::min(lowest, title->playButton()->scaleX());
        highest = std::max(highest, title->playButton()->scaleX());
    }
    // The bounds let two factors of 1.1 stack: from 1 / 1.21, about 0.83, up to 1.21, each with
    // 0.01 to spare.
    EXPECT_GE(lowest, 1 / 1.1f / 1.1f - 0.01f);
    EXPECT_LE(highest, 1.1f * 1.1f + 0.01f);
    // A button resting at scale 1 would pass both bounds, so this one proves there was movement to
    // bound.
    EXPECT_GT(highest, 1.05f) << "it does pulse";
}

TEST_F(TitleTest, PlaySpinsTheButtonAwayAndFadesToTheCharacterMenuOnce) {
    auto title = start();
    // Past 1.25 s, when the button stands in place with one pulse running, so the count of 0 after
    // the tap shows that the press stopped it.
    wait(1.3);
    // Kept from before the press, so the second tap lands on the same spot whatever the button
    // does meanwhile.
    const Vec2 play = title->playButton()->position();
    tapWorld(play);
    EXPECT_EQ(sound.effectsPlayed(MainMenuLayer::kDoorbell).size(), 1u);
    EXPECT_FALSE(title->playButton()->isEnabled());
    EXPECT_FALSE(title->parents()->isEnabled());
    EXPECT_EQ(sound.sources.front()->stopCount(), 1) << "the sound logo stops";
    EXPECT_EQ(pulses(*title), 0u);
    tapWorld(play);
    EXPECT_EQ(sound.effectsPlayed(MainMenuLayer::kDoorbell).size(), 1u) << "a second press";

    wait(0.45);
    EXPECT_EQ(title->playButton()->scaleX(), 0);
    EXPECT_FLOAT_EQ(title->playButton()->rotation(), 360);
    EXPECT_EQ(runningLayer<MainMenuLayer>(), title) << "still the title before 0.7 s";
    // The first 0.3 s reaches 0.75 s, past the scene change at 0.7 s; the other 0.35 s gives the
    // fade time to end.
    wait(0.3 + 0.35);
    EXPECT_TRUE(runningLayer<game::CharacterMenu>());
    EXPECT_TRUE(sound.music.playing) << "the room tone goes on into the menu";
}

TEST_F(TitleTest, TheParentsButtonFollowsItsSetting) {
    defaults.setBool("for_parents_enabled", false);
    auto title = start();
    EXPECT_FALSE(title->parents()->isVisible());
    defaults.setBool("for_parents_enabled", true);
    // The setting was changed behind the layer's back; coming to the foreground makes it read the
    // value again.
    notifications.post(platform::kApplicationDidBecomeActiveNotification);
    EXPECT_TRUE(title->parents()->isVisible());

    tapWorld(title->parents()->position());
    EXPECT_EQ(tracked(MainMenuLayer::kParentsClickEvent), 1);
    EXPECT_EQ(runningLayer<MainMenuLayer>(), title);
}

using platform::RecordingParentalLockView;

TEST_F(TitleTest, TheParentsButtonGoesThroughTheGateWithOrWithoutAPage) {
    platform::Services::current().makeGateView = [] {
        return std::make_unique<RecordingParentalLockView>();
    };
    // Pins the year so that 1990, typed below, lies 40 years back on whatever day the test runs.
    game::QKParentalLock::setCurrentYearForTesting(2030);
    platform::testsupport::CapturedLog log;
    defaults.setBool("for_parents_enabled", true);
    auto title = start();
    // Properties are compared as a whole, so an event with an extra or missing key does not count.
    auto gateEvents = [&](const char* unlocks) {
        int n = 0;
        for (const auto& call : analytics.calls) {
            n +=
                call.name == MainMenuLayer::kGateEvent &&
                call.properties == platform::Json{{"unlocks", unlocks}, {"context", "for parents"}};
        }
        return n;
    };

    tapWorld(title->parents()->position());
    ASSERT_TRUE(game::QKParentalLock::shown());
    EXPECT_EQ(tracked(MainMenuLayer::kGateEvent), 0) << "nothing until the gate ends";
    // The test plays the user through the view's static handlers; a touch outside ends the gate as
    // refused.
    RecordingParentalLockView::handlers.touchOutside();
    EXPECT_FALSE(game::QKParentalLock::shown());
    EXPECT_EQ(gateEvents("no"), 1);

    tapWorld(title->parents()->position());
    // The text has to be in place before enter() submits it.
    RecordingParentalLockView::text = "1990";
    RecordingParentalLockView::handlers.enter();
    EXPECT_FALSE(game::QKParentalLock::shown());
    EXPECT_EQ(gateEvents("yes"), 1);
    // One for each press, the refused one and the one that passed: the click is counted whatever
    // the gate decides.
    EXPECT_EQ(tracked(MainMenuLayer::kParentsClickEvent), 2);
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(),
                        "Title screen: no parents' page is configured (parents_page_url)"),
              log.lines.end());
    EXPECT_EQ(runningLayer<MainMenuLayer>(), title) << "the title screen stays";

    // Neither belongs to the fixture, so both are unset again for the tests that follow.
    platform::Services::current().makeGateView = nullptr;
    game::QKParentalLock::setCurrentYearForTesting(std::nullopt);
}

// While the title shows it takes one finger at a time: a finger that comes down beside another
// reaches no button, so two fingers never press play and the parents button together. The
// character menu takes fingers as usual.
TEST_F(TitleTest, TakesOneFingerAtATime) {
    defaults.setBool("for_parents_enabled", true);
    auto title = start();
    wait(1.3);
    EXPECT_TRUE(director().touchDispatcher().exclusiveTouch());
    // Host touches measure y down from the top and nodes measure it up from the bottom, hence H -
    // y below: in a window 320 high, y 100 becomes 220.
    const float H = win().height;
    const Vec2 play = title->playButton()->position();
    const Vec2 parents = title->parents()->position();
    const Vec2 background{win().width / 2, H * 0.8f};
    // The resting finger lies once on a button and once on none; it must block the second finger
    // either way.
    for (const Vec2 resting : {parents, background}) {
        SCOPED_TRACE(resting.y);
        host->touchBegan(1, resting.x, H - resting.y);
        // The second finger goes down and up while the first still rests, a complete press of play
        // had it been let through.
        host->touchBegan(2, play.x, H - play.y);
        host->touchEnded(2, play.x, H - play.y);
        host->touchEnded(1, resting.x, H - resting.y);
        EXPECT_TRUE(sound.effectsPlayed(MainMenuLayer::kDoorbell).empty());
    }
    EXPECT_EQ(tracked(MainMenuLayer::kParentsClickEvent), 1) << "the first finger's own press";

    // With both fingers lifted a single one works again, so the blocked touches left nothing
    // stuck.
    tapWorld(play);
    EXPECT_EQ(sound.effectsPlayed(MainMenuLayer::kDoorbell).size(), 1u);
    wait(1.5);
    ASSERT_TRUE(runningLayer<game::CharacterMenu>());
    EXPECT_FALSE(director().touchDispatcher().exclusiveTouch());
}

// Where the parents button stands the title picture shows sky and the line's rope, no garment
// of the washing line: on a phone's shorter screen the button comes down over the line. The
// garments' fills are more saturated than any sky.
TEST_P(TitleDeviceTest, TheParentsButtonHidesNoGarmentOfTheWashingLine) {
    defaults.setBool("for_parents_enabled", true);
    auto title = start();
    wait(1.3);
    auto& parents = *title->parents();
    // Hidden for one frame so that the picture shows what lies behind the button.
    parents.setVisible(false);
    host->step();
    const engine::Image shot = host->readPixels();
    parents.setVisible(true);
    const float scale = director().contentScaleFactor();
    const engine::Rect box = parents.boundingBox();
    // Points become pixels through the scale, and rows count from the top: in a window 320 high at
    // scale 1, a box 40 high with its bottom at 280 covers rows 0 to 40.
    const int x0 = int(box.origin.x * scale), x1 = int((box.origin.x + box.size.width) * scale);
    const int y1 = int((win().height - box.origin.y) * scale);
    const int y0 = int((win().height - box.origin.y - box.size.height) * scale);
    int garment = 0;
    // Clamped to the picture, as the box may reach past its edges.
    for (int y = std::max(y0, 0); y < std::min(y1, shot.height); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, shot.width); ++x) {
            const std::uint8_t* p = &shot.pixels[(std::size_t(y) * shot.width + x) * 4];
            // The spread between the strongest and weakest channel: (240, 60, 80) gives 180 and
            // counts as garment, (120, 190, 240) gives 120 and passes as sky.
            const int saturation = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
            garment += saturation > 125;
        }
    }
    // Less than a fiftieth of the box: under 100 pixels for one of 100 by 50.
    EXPECT_LT(garment, (x1 - x0) * (y1 - y0) / 50);
}

TEST_F(TitleTest, ACoveringPageStopsTheFrameLoopAfterAFifthOfASecondUnlessItClosesFirst) {
    auto title = start();
    // Sound goes silent at once; only the stop of the frame loop is delayed.
    title->pauseEngine();
    EXPECT_TRUE(sound.music.paused);
    EXPECT_EQ(title->bgSound()->gain(), 0);
    wait(0.1);
    title->resumeEngine();
    EXPECT_EQ(title->bgSound()->gain(), 1.0f);
    EXPECT_FALSE(sound.music.paused);
    // Now 0.4 s after the pause, so a stop that had not been cancelled would have struck by now.
    wait(0.3);
    EXPECT_TRUE(director().isAnimating()) << "closed within 0.2 s: the stop is cancelled";

    title->pauseEngine();
    wait(0.25);
    EXPECT_FALSE(director().isAnimating());
    title->resumeEngine();
    // Checked without a wait: frames run again as soon as the page closes.
    EXPECT_TRUE(director().isAnimating());
}

TEST_F(TitleTest, BuiltWithSoundSwitchedOffTheGameIsMuted) {
    defaults.setBool("sound_enabled", false);
    start();
    EXPECT_TRUE(sound.muted);
}

}  // namespace
