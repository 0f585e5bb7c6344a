/*
 * Runs the application delegate through launch, activation, backgrounding, termination and
 * rotation, with test doubles in place of what it reaches outside itself. The doubles that matter
 * for start-up order append a word to one shared journal, so a single vector comparison checks the
 * order of calls across unrelated objects. The fixture owns these doubles and hands them to the
 * delegate through outside(), while the platform services are installed through ScopedServices.
 * Time moves only when a test steps the host, at sixty steps a second, which makes delayed effects
 * checkable to the frame.
 */
#include "game/app/AppDelegate.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/nodes/Scene.h"
#include "game/app/IntroMovie.h"
#include "game/app/SpriggleService.h"
#include "game/scenes/MainMenuLayer.h"
#include "platform/app/ApplicationNotifications.h"
#include "platform/app/DeviceProfile.h"
#include "platform/app/Services.h"
#include "platform/attribution/AttributionClient.h"
#include "platform/crash/CrashReporter.h"
#include "platform/movie/RecordingMovieView.h"
#include "platform/settings/Settings.h"
#include "platform/sound/RecordingSoundEngine.h"
#include "tests/platform/Support.h"
#include "tests/support/GLTest.h"

namespace {

using Journal = std::vector<std::string>;

// Notes the call and then forwards to the recording base class, so the journal shows when it
// happened and the base's counter still shows how often.
struct JournalCrashReporter : platform::RecordingCrashReporter {
    explicit JournalCrashReporter(Journal& j) : journal(j) {}
    void start() override {
        journal.push_back("crash reporter");
        RecordingCrashReporter::start();
    }
    Journal& journal;
};

struct JournalPromotion : game::SpriggleService {
    explicit JournalPromotion(Journal& j) : SpriggleService(DefaultsOnly{}), journal(j) {}
    // The base implementation is deliberately not called, so a launch in these tests leaves a
    // journal entry and starts no load.
    void loadAsync() override { journal.push_back("cross-promotion"); }
    Journal& journal;
};

struct JournalAttribution : platform::RecordingAttributionClient {
    explicit JournalAttribution(Journal& j) : journal(j) {}
    void start(const platform::AttributionConfig& config) override {
        journal.push_back("attribution");
        RecordingAttributionClient::start(config);
    }
    Journal& journal;
};

// Synchronising is the first thing the start-up does with the defaults.
struct JournalDefaults : platform::MemoryUserDefaults {
    void synchronize() override {
        // The base call follows in either case; a missing journal only means that the
        // synchronising goes unrecorded.
        if (journal) journal->push_back("defaults");
        MemoryUserDefaults::synchronize();
    }
    // Null until SetUp() points it at the fixture's journal.
    Journal* journal = nullptr;
};

// Hands out the fixture's director instead of making one, and samples state inside the callbacks,
// because what held at that moment can no longer be read once the delegate's call has returned.
struct JournalHost : game::AppHost {
    JournalHost(Journal& j, engine::Director& d, const platform::UserDefaults& defaults)
        : journal(j), director(d), defaults(defaults) {}
    void makeWindow() override {
        journal.push_back("window");
        // Read while the window is being made: a default registered any later would still be true
        // at the end of the launch, but false here.
        snapshotsRegisteredBeforeWindow = defaults.boolForKey("character_snapshot_enabled");
    }
    engine::Director* makeDirector() override {
        journal.push_back("director");
        return &director;
    }
    void removeDirectorView() override {
        journal.push_back("view removed");
        // After willTerminate() the scene is gone whatever the order was, so only a sample taken
        // here can tell whether the view was removed first.
        directorRunningWhenViewRemoved = bool(director.runningScene());
    }
    Journal& journal;
    engine::Director& director;
    const platform::UserDefaults& defaults;
    bool snapshotsRegisteredBeforeWindow = false;
    bool directorRunningWhenViewRemoved = false;
};

class AppDelegateTest : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // Our defaults instead of the fixture's, so their synchronising shows in the journal.
        services.reset();
        // The previous services are released before these are built. A plain assignment would
        // construct the new ScopedServices while the old one was still alive and run the old
        // destructor last.
        services = std::make_unique<platform::ScopedServices>(platform::Services{
            &host->runLoop(), &notifications, &journalDefaults, files.get(), &device});
        // Attached only after the installation, so the journal starts empty for the launch under
        // test.
        journalDefaults.journal = &journal;
        hostDouble = std::make_unique<JournalHost>(journal, director(), journalDefaults);
        settings.values[game::AppDelegate::kAttributionTokenSetting] = "abcdef123456";
    }

    // Everything passed on is a pointer into the fixture, and the scene factory captures it too,
    // so a delegate must not outlive the test body. The factory also keeps the scene it makes,
    // which lets tests compare it with the one the director runs.
    game::AppDelegate::Outside outside() {
        return {.host = hostDouble.get(),
                .crashReporter = &crash,
                .attribution = &attribution,
                .settings = &settings,
                .crossPromotion = &promotion,
                .firstScene = [this] {
                    journal.push_back("first scene");
                    firstScene = engine::Scene::create();
                    return firstScene;
                }};
    }

    // Must stay ahead of the doubles below: they bind references to it while the fixture is
    // constructed, and members are destroyed in reverse order, so it also outlives them.
    Journal journal;
    JournalDefaults journalDefaults;
    JournalCrashReporter crash{journal};
    JournalPromotion promotion{journal};
    JournalAttribution attribution{journal};
    platform::MemorySettings settings;
    // Created in SetUp() because it needs the director, which is asked for only after the base
    // fixture has been set up.
    std::unique_ptr<JournalHost> hostDouble;
    // Shared with the director, so the pointer stays valid for comparison even after the director
    // lets the scene go.
    std::shared_ptr<engine::Scene> firstScene;
};

TEST_F(AppDelegateTest, StartsTheServicesThenTheWindowDirectorAndFirstSceneInOrder) {
    game::AppDelegate app(outside());
    app.didFinishLaunching();

    // Comparing the whole journal also catches a repeated or an extra step, not just a wrong
    // order.
    EXPECT_EQ(journal, (Journal{"crash reporter", "cross-promotion", "attribution", "defaults",
                                "window", "director", "first scene"}));
    EXPECT_TRUE(hostDouble->snapshotsRegisteredBeforeWindow);
    EXPECT_EQ(crash.starts, 1);
    ASSERT_EQ(attribution.starts.size(), 1u);
    EXPECT_EQ(attribution.starts[0].appToken, "abcdef123456");
    EXPECT_EQ(attribution.starts[0].environment, "production");
    // The cross-promotion service doubles as the attribution client's delegate, so both have to be
    // the same object.
    EXPECT_EQ(attribution.starts[0].delegate, &promotion);
    // boolForKey() answers from registered defaults as well as stored values, whereas
    // hasStoredValue() sees stored ones only. True from the first and false from the second
    // therefore means the flag was registered and nothing was written.
    EXPECT_TRUE(journalDefaults.boolForKey("character_snapshot_enabled"));
    EXPECT_FALSE(journalDefaults.boolForKey("pattern_snapshot_enabled"));
    EXPECT_FALSE(journalDefaults.hasStoredValue("character_snapshot_enabled"))
        << "registered, never stored";
    EXPECT_EQ(app.viewController(), &director());

    host->step();
    EXPECT_EQ(director().runningScene(), firstScene);
}

TEST_F(AppDelegateTest, WithoutATokenTheAttributionClientIsStartedWithAnEmptyOne) {
    // Removes the token that SetUp() put in; the client must still be started once, not skipped.
    settings.values.clear();
    game::AppDelegate app(outside());
    app.didFinishLaunching();
    ASSERT_EQ(attribution.starts.size(), 1u);
    EXPECT_EQ(attribution.starts[0].appToken, "");
}

TEST_F(AppDelegateTest, TheIntroMovieRunsFirstWithTheTitleAlreadyBuiltBehindIt) {
    useBuiltBundle();
    platform::RecordingSoundEngine sound;
    platform::ScopedSoundEngine installed(sound);
    platform::RecordingMovieView movie;
    platform::Services::current().movie = &movie;
    auto parts = outside();
    // With no scene factory the delegate builds its own opening: the intro movie as the running
    // scene and the main menu as the scene to follow it.
    parts.firstScene = nullptr;
    game::AppDelegate app(parts);
    app.didFinishLaunching();
    host->step();

    auto intro = std::dynamic_pointer_cast<game::IntroMovie>(director().runningScene());
    ASSERT_TRUE(intro);
    ASSERT_EQ(movie.plays.size(), 1u);
    EXPECT_EQ(movie.plays[0], files->bundleFile(game::AppDelegate::kIntroMovieFile));
    ASSERT_TRUE(intro->nextScene());
    // The menu layer is expected as the first child of the waiting scene, so adding another node
    // ahead of it would make this cast fail.
    auto title =
        std::dynamic_pointer_cast<game::MainMenuLayer>(intro->nextScene()->children().at(0));
    ASSERT_TRUE(title);
    EXPECT_FALSE(title->loadedSpriteFrames().empty()) << "its art is in before the movie ends";
    EXPECT_EQ(sound.preloadCount(game::MainMenuLayer::kDoorbell), 1);

    // The tap ends the movie early. 0.4 s is 24 steps, after which the very scene prepared behind
    // the movie has to be running, not a newly built one.
    movie.tap();
    host->stepSeconds(0.4);
    EXPECT_EQ(director().runningScene(), intro->nextScene());
    // Drops the test's own hold on the movie scene, so termination is not observed with an extra
    // owner around.
    intro.reset();

    app.willTerminate();
    EXPECT_EQ(journal.back(), "view removed");
    EXPECT_TRUE(hostDouble->directorRunningWhenViewRemoved) << "the view goes first";
    EXPECT_FALSE(director().runningScene());
}

struct SoundCase {
    const char* name;
    std::optional<bool> stored;  // "sound_enabled" as the user left it; none: never set
    // The opposite of mutedAfter in each case below, so an activation that changed nothing would
    // fail.
    bool mutedBefore;
    const char* line;
    bool mutedAfter;
};

class AppDelegateSoundTest : public AppDelegateTest,
                             public ::testing::WithParamInterface<SoundCase> {};

TEST_P(AppDelegateSoundTest, ActivationAppliesTheSoundSettingATenthOfASecondLater) {
    const SoundCase& c = GetParam();
    platform::RecordingSoundEngine sound;
    sound.muted = c.mutedBefore;
    platform::ScopedSoundEngine installed(sound);
    game::AppDelegate app(outside());
    app.didFinishLaunching();
    // Changed while the game was away.
    if (c.stored) journalDefaults.setBool("sound_enabled", *c.stored);

    // Capturing starts after the launch, so log lines from start-up cannot disturb the exact
    // comparison further down.
    platform::testsupport::CapturedLog log;
    app.didBecomeActive();
    host->step(5);  // 5/60 s: not yet
    for (const auto& line : log.lines) EXPECT_EQ(line.find("Sound enabled"), std::string::npos);
    // Together with the notification count, this shows that the whole activation step is delayed,
    // not only its log line.
    EXPECT_EQ(sound.muted, c.mutedBefore);
    EXPECT_EQ(notifications.countOf("ApplicationDidBecomeActive"), 0u);

    host->step(1);  // 0.1 s
    // The complete log is compared, so a second line, or the same line twice, fails as well.
    EXPECT_EQ(log.lines, (std::vector<std::string>{c.line}));
    EXPECT_EQ(sound.muted, c.mutedAfter);
    ASSERT_EQ(notifications.countOf("ApplicationDidBecomeActive"), 1u);
    EXPECT_EQ(notifications.posted.back().object, nullptr);
}

// The never_set case expects the same as off: a setting that was never stored reads as false and
// mutes the game. The names become part of the test names, so they must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(Settings, AppDelegateSoundTest,
                         ::testing::Values(SoundCase{"off", false, false, "Sound enabled 0", true},
                                           SoundCase{"on", true, true, "Sound enabled 1", false},
                                           SoundCase{"never_set", std::nullopt, false,
                                                     "Sound enabled 0", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppDelegateTest, ADelegateGoneBeforeTheDelayedCallLeavesNothingBehind) {
    platform::RecordingSoundEngine sound;
    platform::ScopedSoundEngine installed(sound);
    {
        game::AppDelegate app(outside());
        app.didFinishLaunching();
        app.didBecomeActive();
    }
    // Ten steps are about 0.17 s, well past the 0.1 s delay, so a call that was still pending
    // would have come due.
    host->step(10);
    EXPECT_EQ(notifications.countOf("ApplicationDidBecomeActive"), 0u);
    // With the setting never stored, a late call would have muted the engine, as the never_set
    // case shows; an unmuted engine means it did not run.
    EXPECT_FALSE(sound.muted);
}

TEST_F(AppDelegateTest, LifeCycleEventsDriveTheDirector) {
    game::AppDelegate app(outside());
    app.didFinishLaunching();
    host->step();

    // Becoming inactive and entering the background are checked by different measures: the first
    // stops the director's clock, the second stops its frames.
    app.willResignActive();
    EXPECT_TRUE(director().isPaused());
    double before = director().totalTime();
    host->step(3);
    EXPECT_EQ(director().totalTime(), before) << "time stands still while inactive";
    app.didBecomeActive();
    EXPECT_FALSE(director().isPaused());

    app.didEnterBackground();
    EXPECT_FALSE(director().isAnimating());
    const unsigned frames = director().frameCount();
    host->step(3);
    EXPECT_EQ(director().frameCount(), frames) << "no frames in the background";
    app.willEnterForeground();
    EXPECT_TRUE(director().isAnimating());
    host->step(2);
    EXPECT_GT(director().frameCount(), frames);

    // Only the next frame is exempt: the first step adds no time and the second adds time again,
    // so the clock jump never reaches the game as one huge frame.
    app.significantTimeChange();
    before = director().totalTime();
    host->step();
    EXPECT_EQ(director().totalTime(), before) << "the frame after a clock jump takes no time";
    host->step();
    EXPECT_GT(director().totalTime(), before);

    app.didReceiveMemoryWarning();
    EXPECT_EQ(director().runningScene(), firstScene) << "the running scene carries on";

    app.willTerminate();
    EXPECT_FALSE(director().runningScene());
    app.willTerminate();  // the host may report it twice
}

// However the game ends, it passes through the background once on its way out, which is where
// "App Closed" is recorded: closed while in front, it goes there first; closed while already
// in the background, it does not go twice; back in front and closed, it goes again.
TEST_F(AppDelegateTest, EveryWayOutPassesThroughTheBackgroundOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;  // "resign", "active", "background", "foreground"
        // Counts the posts from the listed steps and from termination together. In "back in front,
        // then closed" the background step gives one and the termination another, hence 2; in
        // "closed in the background" the termination adds none, hence 1.
        std::size_t backgrounds;         // did-enter-background posts, termination included
    };
    const Case cases[] = {
        {"closed in front", {}, 1},
        {"closed while inactive", {"resign"}, 1},
        {"closed in the background", {"resign", "background"}, 1},
        {"back in front, then closed", {"resign", "background", "foreground", "active"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder belongs to the fixture and outlives each case, so counts from the previous
        // case have to be cleared.
        notifications.posted.clear();
        game::AppDelegate app(outside());
        app.didFinishLaunching();
        app.didBecomeActive();
        for (const std::string& step : c.steps) {
            // A word other than these four is skipped without any error, so new cases must spell
            // their steps exactly this way.
            if (step == "resign") app.willResignActive();
            if (step == "active") app.didBecomeActive();
            if (step == "background") app.didEnterBackground();
            if (step == "foreground") app.willEnterForeground();
        }
        app.willTerminate();
        // Called before the count is taken, so a second termination that posted again would show
        // up.
        app.willTerminate();  // the host may report it twice
        EXPECT_EQ(notifications.countOf(platform::kApplicationDidEnterBackgroundNotification),
                  c.backgrounds);
    }
}

struct RotationCase {
    bool tablet;
    game::Orientation orientation;
    bool mayRotate;
};

TEST(AppDelegateRotationTest, PortraitOnPhonesAndAlsoUpsideDownOnTablets) {
    const RotationCase cases[] = {
        {false, game::kOrientationPortrait, true},
        {false, game::kOrientationPortraitUpsideDown, false},
        {false, game::kOrientationLandscapeLeft, false},
        {false, game::kOrientationLandscapeRight, false},
        {true, game::kOrientationPortrait, true},
        {true, game::kOrientationPortraitUpsideDown, true},
        {true, game::kOrientationLandscapeLeft, false},
        {true, game::kOrientationLandscapeRight, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tablet ? "tablet " : "phone ") + std::to_string(c.orientation));
        // Copied into a local declared ahead of the services, which hold only its address; it is
        // therefore destroyed after them.
        const auto device = *platform::DeviceProfile::named(c.tablet ? "tablet" : "phone", 2);
        platform::ScopedServices installed(platform::Services{.device = &device});
        // An empty set of outside parts is enough here, because the rotation answers depend on the
        // device profile and need no launch.
        game::AppDelegate app({});
        EXPECT_EQ(app.shouldAutorotateToInterfaceOrientation(c.orientation), c.mayRotate);
        EXPECT_EQ(app.shouldAutorotate(), c.tablet);
        // The supported orientations form a bit mask, with upside-down added on tablets only. It
        // has to agree with the single-orientation answers above.
        EXPECT_EQ(app.supportedInterfaceOrientations(),
                  c.tablet ? game::kOrientationPortrait | game::kOrientationPortraitUpsideDown
                           : unsigned(game::kOrientationPortrait));
        EXPECT_EQ(app.preferredInterfaceOrientationForPresentation(), game::kOrientationPortrait);
    }
}

TEST(AppDelegateRotationTest, WithoutADeviceProfileTheAnswersAreAPhones) {
    // No device is set at all, so the delegate must fall back to the phone answers instead of
    // reading a profile.
    platform::ScopedServices installed(platform::Services{});
    game::AppDelegate app({});
    EXPECT_FALSE(app.shouldAutorotate());
    EXPECT_FALSE(app.shouldAutorotateToInterfaceOrientation(game::kOrientationPortraitUpsideDown));
    EXPECT_EQ(app.supportedInterfaceOrientations(), unsigned(game::kOrientationPortrait));
}

}  // namespace
