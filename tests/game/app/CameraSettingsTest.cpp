/*
 * Checks how CameraSettings treats a block that needs the camera: run it at once, ask the system
 * first, or show an alert instead. The fake camera access keeps each question until a test answers
 * it from a second thread, and the answer takes effect only when the host is stepped on the main
 * thread. While a question or an alert is open, input is blocked, and an alert also stops the
 * director. The alert's first button leads on to the parental lock, which decides whether the
 * settings page opens.
 */
#include "game/app/CameraSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "engine/Director.h"
#include "engine/nodes/Scene.h"
#include "game/MivoSpriggle/QKParentalLock.h"
#include "platform/alert/Alerts.h"
#include "platform/camera/CameraAccess.h"
#include "platform/gate/RecordingParentalLockView.h"
#include "tests/support/GLTest.h"

namespace {

using game::CameraSettings;
using platform::CameraAccess;

// The system's side: a status, and questions kept until the test answers them.
struct FakeAccess : CameraAccess {
    // Starts undetermined, so a test that sets no status takes the asking path.
    int current = kNotDetermined;
    std::vector<Answer> asked;
    int settingsOpened = 0;

    int status() override { return current; }
    // Nothing is answered here, which keeps the request pending for as long as a test wants to
    // look at that state.
    void request(Answer answer) override { asked.push_back(std::move(answer)); }
    bool openSettingsPage() override {
        ++settingsOpened;
        return true;
    }
};

class CameraSettingsTest : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        install(&access);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before anything reads it.
        std::ofstream(bundleFile("strings.json"))
            << R"({"NoAccess": "has no camera", "Enable": "Turn on", "Ignore": "Not now"})";
        director().runWithScene(engine::Scene::create());
        host->step();
    }

    // Replaces the whole set of services, so anything a test adds to the current services
    // afterwards, such as makeGateView, is lost on another call. A null camera means there is no
    // system to ask.
    void install(CameraAccess* camera) {
        services.reset();
        services = std::make_unique<platform::ScopedServices>(
            platform::Services{.runLoop = &host->runLoop(),
                               .notifications = &notifications,
                               .defaults = &defaults,
                               .files = files.get(),
                               .device = &device,
                               .camera = camera,
                               .alerts = &alerts});
    }

    // The answer given on another thread, as the system may give it.
    void answerOnAnotherThread(bool granted) {
        ASSERT_EQ(access.asked.size(), 1u);
        // Taken out of the list before it is called, so each question is answered at most once and
        // the list is empty for the next request.
        auto answer = std::move(access.asked.front());
        access.asked.clear();
        // Joining means the answer call has finished when this returns. What is left is the
        // hand-over to the main loop, so the tests need no waiting and have no race.
        std::thread([&answer, granted] { answer(granted); }).join();
    }

    bool inputBlocked() { return director().touchDispatcher().isInputBlocked(); }

    void TearDown() override {
        // The gate's year override is static and would leak into later tests, so both hooks are
        // undone here, while the services are still installed.
        platform::Services::current().makeGateView = nullptr;
        game::QKParentalLock::setCurrentYearForTesting(std::nullopt);
        GLTest::TearDown();
    }

    FakeAccess access;
    platform::RecordingAlerts alerts;
};

TEST_F(CameraSettingsTest, EachStatusRunsTheBlockAsksOrShowsTheAlert) {
    enum Outcome { RunsAtOnce, Asks, Alert, Nothing };
    const struct {
        const char* what;
        int status;
        Outcome outcome;
    } cases[] = {
        {"authorised", CameraAccess::kAuthorized, RunsAtOnce},
        {"not determined", CameraAccess::kNotDetermined, Asks},
        {"restricted", CameraAccess::kRestricted, Alert},
        {"denied", CameraAccess::kDenied, Alert},
        {"a state the game does not know", 7, Nothing},
    };
    for (const auto& c : cases) {
        access.current = c.status;
        int runs = 0;
        // The test's own pointer is gone at the end of this statement, so whatever happens later
        // cannot rely on the caller keeping the object.
        CameraSettings::create()->canAccessCameraExecute([&] { ++runs; });
        EXPECT_EQ(runs, c.outcome == RunsAtOnce ? 1 : 0) << c.what;
        EXPECT_EQ(access.asked.size(), c.outcome == Asks ? 1u : 0u) << c.what;
        EXPECT_EQ(alerts.showing().size(), c.outcome == Alert ? 1u : 0u) << c.what;
        // Only the alert stops the director; while the system asks, the game keeps animating,
        // though touches are blocked.
        EXPECT_EQ(director().isAnimating(), c.outcome != Alert) << c.what;
        // Back to a clean state for the next case.
        if (c.outcome == Asks) answerOnAnotherThread(false);
        // Button 1 just dismisses the alert. Button 0 would bring up the parental lock and leave
        // it open for the next case.
        if (c.outcome == Alert) alerts.press(1);
        host->step();
        // Checked again after the step, because a refusal reaches the main loop only then and must
        // not run the block late.
        EXPECT_EQ(runs, c.outcome == RunsAtOnce ? 1 : 0) << c.what;
        EXPECT_FALSE(CameraSettings::isRequestPending()) << c.what;
        EXPECT_FALSE(inputBlocked()) << c.what;
    }

    // No way to ask the system at all: the block runs at once.
    install(nullptr);
    int runs = 0;
    CameraSettings::create()->canAccessCameraExecute([&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

TEST_F(CameraSettingsTest, AGrantFromAnotherThreadRunsTheBlockOnceOnTheMainThread) {
    int runs = 0;
    std::thread::id ranOn;
    CameraSettings::create()->canAccessCameraExecute([&] {
        ++runs;
        ranOn = std::this_thread::get_id();
    });
    EXPECT_TRUE(CameraSettings::isRequestPending());
    EXPECT_TRUE(inputBlocked()) << "no touch reaches the game while the system asks";
    answerOnAnotherThread(true);
    EXPECT_EQ(runs, 0) << "handed over to the main loop first";
    host->step();
    EXPECT_EQ(runs, 1);
    // The test body runs on the main thread, so its id is the one to expect, not that of the
    // answering thread.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(CameraSettings::isRequestPending());
    EXPECT_FALSE(inputBlocked());
    // Further steps would reveal a block that was queued twice or kept for another run.
    host->step(5);
    EXPECT_EQ(runs, 1);
}

TEST_F(CameraSettingsTest, ASecondRequestWhileOneIsPendingDoesNothing) {
    int first = 0, second = 0;
    CameraSettings::create()->canAccessCameraExecute([&] { ++first; });
    CameraSettings::create()->canAccessCameraExecute([&] { ++second; });
    EXPECT_EQ(access.asked.size(), 1u) << "the system is asked once";
    answerOnAnotherThread(true);
    host->step();
    EXPECT_EQ(first, 1);
    // The second block is dropped, not queued, so the grant that arrives later does not run it
    // either.
    EXPECT_EQ(second, 0);
    // Answered: the next tap asks (or runs) afresh.
    access.current = CameraAccess::kAuthorized;
    // The fake's status does not follow the grant, so it was set by hand. Being authorised, this
    // call runs its block at once, without another question.
    CameraSettings::create()->canAccessCameraExecute([&] { ++second; });
    EXPECT_EQ(second, 1);
}

TEST_F(CameraSettingsTest, TheAlertKeepsItsObjectAliveAndItsButtonsRestartTheGame) {
    access.current = CameraAccess::kDenied;
    // Button 0 is the cancel button, labelled with the "Enable" text, and is the one that opens
    // the gate; button 1 is "Ignore" and only resumes the game.
    const struct {
        int button;
        bool gate;
    } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        access.settingsOpened = 0;
        std::weak_ptr<CameraSettings> weak;
        {
            auto settings = CameraSettings::create();
            // Only a weak pointer leaves the inner scope, so the object's survival afterwards is
            // due to the alert alone.
            weak = settings;
            settings->canAccessCameraExecute([] { FAIL() << "denied: never runs"; });
            EXPECT_EQ(settings->alertViewDelegate(), settings);
        }
        ASSERT_FALSE(weak.expired()) << "the alert keeps it";
        ASSERT_EQ(alerts.showing().size(), 1u);
        const platform::Alert& alert = alerts.showing()[0].alert;
        // A fixed prefix followed by the "NoAccess" text from the strings file.
        EXPECT_EQ(alert.title, "Dress Up has no camera");
        EXPECT_EQ(alert.message, "");
        EXPECT_EQ(alert.cancelButton, "Turn on");
        EXPECT_EQ(alert.otherButtons, std::vector<std::string>{"Not now"});
        EXPECT_FALSE(director().isAnimating()) << "the game freezes behind the alert";
        EXPECT_TRUE(inputBlocked());
        const unsigned frames = director().frameCount();
        host->step(3);
        EXPECT_EQ(director().frameCount(), frames) << "and draws nothing";

        ASSERT_TRUE(alerts.press(c.button));
        EXPECT_TRUE(director().isAnimating()) << c.button;
        EXPECT_FALSE(inputBlocked()) << c.button;
        EXPECT_EQ(access.settingsOpened, 0) << "nothing leaves the game at once";
        EXPECT_EQ(game::QKParentalLock::shown() != nullptr, c.gate) << c.button;
        // Dismisses the gate opened by the first case, since the second case expects none to be
        // showing.
        if (auto gate = game::QKParentalLock::shown()) gate->touchesEnded();
        EXPECT_TRUE(weak.expired()) << "freed once a button is pressed";
    }
}

// "Enable" leads to the settings page outside the game, so a parent opens the way first: only
// an accepted year of birth opens it.
TEST_F(CameraSettingsTest, EnableOpensTheSettingsPageOnlyThroughTheParentalGate) {
    using platform::RecordingParentalLockView;
    platform::Services::current().makeGateView = [] {
        return std::make_unique<RecordingParentalLockView>();
    };
    // A fixed year keeps the ages independent of the real calendar: 2024 gives 6 and is rejected,
    // 1990 gives 40 and is accepted.
    game::QKParentalLock::setCurrentYearForTesting(2030);
    access.current = CameraAccess::kDenied;
    const struct {
        const char* what;
        const char* year;  // none: a touch beside the card
        int settingsOpened;
    } cases[] = {{"a touch beside the card", nullptr, 0},
                 {"a child's year", "2024", 0},
                 {"no year", "", 0},
                 {"a parent's year", "1990", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        access.settingsOpened = 0;
        CameraSettings::create()->canAccessCameraExecute([] {});
        ASSERT_TRUE(alerts.press(0));
        ASSERT_TRUE(game::QKParentalLock::shown());
        // The button press alone must not open the page; the count may change only after the gate
        // has been answered.
        EXPECT_EQ(access.settingsOpened, 0);
        if (c.year) {
            // Text and handlers are static members of the recording view, so the test can type and
            // press without holding the view that the gate owns.
            RecordingParentalLockView::text = c.year;
            RecordingParentalLockView::handlers.enter();
        } else {
            RecordingParentalLockView::handlers.touchOutside();
        }
        // Thirty steps are half a second, and in each case the gate must be gone by the end of it,
        // whether the year was accepted or not.
        host->step(30);  // a rejected year shakes the card first
        EXPECT_EQ(access.settingsOpened, c.settingsOpened);
        EXPECT_FALSE(game::QKParentalLock::shown());
    }
}

TEST_F(CameraSettingsTest, WithoutAStringsTableTheTextsAreEmpty) {
    // Removed after SetUp() has written it, so the alert must cope with a missing file: the title
    // keeps its prefix and trailing space, and the button text is empty.
    std::remove(bundleFile("strings.json").c_str());
    access.current = CameraAccess::kRestricted;
    CameraSettings::create()->canAccessCameraExecute([] {});
    ASSERT_EQ(alerts.showing().size(), 1u);
    EXPECT_EQ(alerts.showing()[0].alert.title, "Dress Up ");
    EXPECT_EQ(alerts.showing()[0].alert.cancelButton, "");
    // Closes the alert so that the director runs again and input is released before the fixture is
    // torn down.
    alerts.press(1);
}

}  // namespace
