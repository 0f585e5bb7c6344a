#include "hosts/headless/HeadlessApp.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "engine/base/Random.h"
#include "game/MivoSpriggle/MivoSpriggle.h"
#include "game/MivoSpriggle/QKParentalLock.h"
#include "game/MivoSpriggle/QKWebViewController.h"
#include "game/app/AppDelegate.h"
#include "game/app/BundleCheck.h"
#include "game/scenes/DressingRoomHints.h"
#include "game/scenes/WorkBenchTutorial.h"
#include "hosts/common/DiskCaches.h"
#include "hosts/common/LinuxServices.h"
#include "hosts/common/PlayerLocale.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/headless/HeadlessMovieView.h"
#include "hosts/headless/HeadlessParentalLockView.h"
#include "hosts/headless/HeadlessTileView.h"
#include "hosts/headless/HeadlessWebView.h"
#include "hosts/headless/Monkey.h"
#include "hosts/headless/Script.h"
#include "platform/app/Services.h"
#include "platform/camera/CameraQuery.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/runloop/BackgroundWorker.h"

namespace hosts {

namespace {

// Headless, the window (our own framebuffer) and the director come with the GL context, which
// exists before the launch: the launch takes them as they are.
class HeadlessLaunch : public game::AppHost {
public:
    explicit HeadlessLaunch(HeadlessHost& host) : host_(host) {}
    void makeWindow() override {}
    engine::Director* makeDirector() override { return &host_.director(); }

private:
    HeadlessHost& host_;
};

// A scene may hold the monkey for as long as the longest lesson, and some seconds more: the
// lesson starts only after the scene's way in, and once it gives the buttons back the monkey
// still wanders between its presses on them (a room on a tablet took 24 s in all).
constexpr double kWayOutSeconds = 12;

// The in-app page while one shows.
HeadlessWebView* shownWebView() {
    auto* controller = game::MivoSpriggle::sharedInstance().webViewController();
    if (!controller || controller->isClosed()) return nullptr;
    auto* view = dynamic_cast<HeadlessWebView*>(controller->view());
    return view && view->presented ? view : nullptr;
}

// The parental gate's card while one shows.
HeadlessParentalLockView* shownGateView() {
    auto gate = game::QKParentalLock::shown();
    return gate ? dynamic_cast<HeadlessParentalLockView*>(gate->platformView()) : nullptr;
}

// Reads the script named on the command line, if any; an exit status when it cannot be read.
int loadScript(const CommandLine& options, Script& script) {
    if (options.script.empty()) return 0;
    std::string error;
    auto loaded = Script::load(options.script, error);
    if (!loaded) {
        std::fprintf(stderr, "dressup: %s\n", error.c_str());
        return 2;
    }
    script = std::move(*loaded);
    return 0;
}

bool takesScreenshots(const Script& script) {
    return std::any_of(script.steps.begin(), script.steps.end(), [](const ScriptStep& step) {
        return step.kind == ScriptStep::Kind::Screenshot;
    });
}

// What lies over the game headless, as the window's platform views do: the movie (nothing
// shown of it, but it takes its time and a tap skips it), the promotion tile, the parental
// gate and the in-app page. Touches reach them first, screenshots draw them, and script steps
// type into and press them.
class OverTheGame {
public:
    explicit OverTheGame(HeadlessHost& host)
        : movie_(host.runLoop()), scale_(host.profile().scale) {
        host.setTouchOverlay(
            [this](engine::TouchPhase phase, float x, float y) { return touch(phase, x, y); });
        host.setPlatformInput(
            [](const std::string& text) {
                auto* gate = shownGateView();
                return gate && gate->type(text);
            },
            [](const std::string& control) {
                if (auto* gate = shownGateView()) return gate->press(control);
                auto* page = shownWebView();
                return page && control == "close" && page->pressClose();
            });
        host.setOverlayPainter([this](engine::Image& shot) {
            if (tileView_) tileView_->paint(shot, scale_);
            if (auto* page = shownWebView()) page->paint(shot, scale_);
            if (auto* gate = shownGateView()) gate->paint(shot, scale_);
        });
    }
    OverTheGame(const OverTheGame&) = delete;
    OverTheGame& operator=(const OverTheGame&) = delete;

    platform::MovieView& movie() { return movie_; }

    // Hands the game the makers of the views over it, among the services installed.
    void installMakers(platform::Services& services) {
        services.makeTileView = [this] {
            auto view = std::make_unique<HeadlessTileView>();
            tileView_ = view.get();
            return view;
        };
        services.makeGateView = [] { return std::make_unique<HeadlessParentalLockView>(); };
        services.makeWebView = [] { return std::make_unique<HeadlessWebView>(); };
    }

    // The promotion tile's button while it takes taps, in view points.
    std::vector<engine::Rect> buttons() const {
        std::vector<engine::Rect> buttons;
        if (!tileView_) return buttons;
        if (const auto f = tileView_->tappable()) {
            buttons.emplace_back(float(f->x), float(f->y), float(f->width), float(f->height));
        }
        return buttons;
    }

private:
    // Whether the touch is taken over the game. The parental gate covers everything while it
    // shows: every touch that begins then is its.
    bool touch(engine::TouchPhase phase, float x, float y) {
        auto* gate = shownGateView();
        // A page covers the game: its touches are its own (a headless page has no links).
        if (phase == engine::TouchPhase::Began && !gate && shownWebView()) return true;
        // The tile lies over the game, under the gate and the page.
        if (tileView_ && (phase != engine::TouchPhase::Began || !gate) &&
            tileView_->touch(phase, x, y)) {
            return true;
        }
        if (phase == engine::TouchPhase::Began && gate) {
            ++gateTouches_;
            return gate->touch(phase, x, y);
        }
        if (phase != engine::TouchPhase::Began && gateTouches_ > 0) {
            if (phase != engine::TouchPhase::Moved) --gateTouches_;
            if (gate) gate->touch(phase, x, y);
            return true;
        }
        switch (phase) {
            case engine::TouchPhase::Began:
                return movie_.touchBegan();
            case engine::TouchPhase::Ended:
                movie_.touchEnded();
                break;
            case engine::TouchPhase::Cancelled:
                movie_.touchCancelled();
                break;
            case engine::TouchPhase::Moved:
                break;
        }
        return true;
    }

    HeadlessMovieView movie_;
    const int scale_;
    HeadlessTileView* tileView_ = nullptr;
    int gateTouches_ = 0;
};

Monkey::Options monkeyOptions(const CommandLine& options, const OverTheGame& over) {
    return {
        .gestures = options.monkey,
        .seed = options.seed.value_or(0),
        .stuckSeconds =
            std::max(game::DressingRoomHints::kDone, game::WorkBenchTutorial::kControlsShown) +
            kWayOutSeconds,
        .expectedLogLine = platform::isExpectedLogLine,
        .buttonsOverTheGame = [&over] { return over.buttons(); },
    };
}

// A headless run is the same on every machine: network answers take no time on the virtual
// clock (each frame waits for the requests it sent), and there is no camera, whatever is
// plugged in, unless a test camera is set. Work on other threads is let finish before each
// frame (HeadlessHost::play).
void playAlikeEverywhere(HeadlessHost& host, LinuxServices& services) {
    host.setBetweenFrames([] { LinuxServices::settleNetwork(); });
    if (services.cameraSource().empty()) {
        platform::CameraQuery::setProbe({});
        services.capture().setDevicesAllowed(false);
    }
}

// Launches the game, plays the launch's frames, the script and the monkey, and ends the game;
// the exit status.
int playGame(HeadlessHost& host, LinuxServices& services, const CommandLine& options,
             const Script& script, Monkey* monkey) {
    int status = 0;
    HeadlessLaunch launch(host);
    game::AppDelegate app({.host = &launch,
                           .crashReporter = &services.crashReporter(),
                           .attribution = &services.attribution(),
                           .settings = &services.settings()});
    host.makeCurrent();
    app.didFinishLaunching();
    app.didBecomeActive();
    host.play(options.frames);
    if (!host.play(script, options.screenshotDir)) status = 1;
    if (monkey && status == 0) {
        const bool held = monkey->play();
        std::printf("%s", monkey->summary().c_str());
        if (!held) status = 1;
    }
    host.makeCurrent();
    app.willTerminate();
    return status;
}

}  // namespace

int runHeadless(const CommandLine& options) {
    adoptPlayerLocale();
    turnOffDiskCachesWithoutRoom();
    Script script;
    if (const int status = loadScript(options, script)) return status;
    if (options.seed) engine::Random::seed(*options.seed);
    const bool screenshots = takesScreenshots(script);
    if (screenshots && !platform::Files::makeFolders(options.screenshotDir)) {
        std::fprintf(stderr, "dressup: cannot create the screenshot folder %s\n",
                     options.screenshotDir.c_str());
        return 1;
    }

    // A monkey that takes no screenshots needs no pixels: its frames go many times faster.
    auto host = HeadlessHost::create(options.profile, options.monkey == 0 || screenshots);
    if (!host) {
        std::fprintf(stderr, "dressup: no headless OpenGL ES context could be made\n");
        return 1;
    }
    OverTheGame over(*host);
    // The monkey checks the log from here on, the services' start included.
    std::optional<Monkey> monkey;
    if (options.monkey > 0) monkey.emplace(*host, monkeyOptions(options, over));
    LinuxServices services(host->runLoop(), options.profile, options.bundle, &over.movie(),
                           &host->views(), &host->alerts(), &host->photoPicker());
    if (const std::string fault =
            game::BundleCheck::check(services.files().bundlePath(), options.profile);
        !fault.empty()) {
        platform::logCritical("Host", "%s", game::BundleCheck::refusal(fault).c_str());
        return 1;
    }
    over.installMakers(platform::Services::current());
    playAlikeEverywhere(*host, services);
    if (monkey) monkey->setLoadedSounds([&services] { return services.sound().loadedEffects(); });
    platform::logInfo("Host", "Running headless as %s at scale %d (%dx%d pixels), bundle %s",
                      options.profile.name.c_str(), options.profile.scale,
                      options.profile.widthPixels(), options.profile.heightPixels(),
                      services.files().bundlePath().c_str());

    const int status = playGame(*host, services, options, script, monkey ? &*monkey : nullptr);
    // Photos and pictures still being written are finished before the services and the run
    // loop they answer through go.
    platform::BackgroundWorker::finishAll();
    if (screenshots && status == 0) {
        std::printf("Screenshots are in %s\n", options.screenshotDir.c_str());
    }
    return status;
}

}  // namespace hosts
