#include "hosts/headless/HeadlessApp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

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
#include "hosts/headless/HeadlessParentalLockView.h"
#include "hosts/headless/HeadlessTileView.h"
#include "hosts/headless/HeadlessWebView.h"
#include "hosts/headless/Monkey.h"
#include "hosts/headless/Script.h"
#include "platform/camera/CameraQuery.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/movie/linux/HeadlessMovieView.h"
#include "platform/runloop/BackgroundWorker.h"
#include "platform/runloop/OffThreadWork.h"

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

}  // namespace

int runHeadless(const CommandLine& options) {
    adoptPlayerLocale();
    turnOffDiskCachesWithoutRoom();
    Script script;
    if (!options.script.empty()) {
        std::string error;
        auto loaded = Script::load(options.script, error);
        if (!loaded) {
            std::fprintf(stderr, "dressup: %s\n", error.c_str());
            return 2;
        }
        script = std::move(*loaded);
    }
    if (options.seed) engine::Random::seed(*options.seed);
    bool wantsScreenshots = false;
    for (const auto& step : script.steps) {
        wantsScreenshots |= step.kind == ScriptStep::Kind::Screenshot;
    }
    if (wantsScreenshots && !platform::Files::makeFolders(options.screenshotDir)) {
        std::fprintf(stderr, "dressup: cannot create the screenshot folder %s\n",
                     options.screenshotDir.c_str());
        return 1;
    }

    // A monkey that takes no screenshots needs no pixels: its frames go many times faster.
    auto host = HeadlessHost::create(options.profile, options.monkey == 0 || wantsScreenshots);
    if (!host) {
        std::fprintf(stderr, "dressup: no headless OpenGL ES context could be made\n");
        return 1;
    }
    // The promotion tile is drawn over the game in screenshots and takes taps as in the window.
    static HeadlessTileView* tileView = nullptr;
    std::optional<Monkey> monkey;
    if (options.monkey > 0) {
        monkey.emplace(*host,
                       Monkey::Options{
                           .gestures = options.monkey,
                           .seed = options.seed.value_or(0),
                           .stuckSeconds = std::max(game::DressingRoomHints::kDone,
                                                    game::WorkBenchTutorial::kControlsShown) +
                                           kWayOutSeconds,
                           .expectedLogLine = platform::isExpectedLogLine,
                           .buttonsOverTheGame =
                               [] {
                                   std::vector<engine::Rect> buttons;
                                   if (!tileView) return buttons;
                                   if (const auto f = tileView->tappable()) {
                                       buttons.emplace_back(float(f->x), float(f->y),
                                                            float(f->width), float(f->height));
                                   }
                                   return buttons;
                               },
                       });
    }
    // Nothing is shown of the movie, but it takes its time and a tap skips it.
    platform::HeadlessMovieView movie(host->runLoop());
    // The parental gate covers everything while it shows: every touch that begins then is its.
    int gateTouches = 0;
    host->setTouchOverlay([&movie, &gateTouches](engine::TouchPhase phase, float x, float y) {
        auto* gate = shownGateView();
        // A page covers the game: its touches are its own (a headless page has no links).
        if (phase == engine::TouchPhase::Began && !gate && shownWebView()) return true;
        // The tile lies over the game, under the gate and the page.
        if (tileView && (phase != engine::TouchPhase::Began || !gate) &&
            tileView->touch(phase, x, y)) {
            return true;
        }
        if (phase == engine::TouchPhase::Began && gate) {
            ++gateTouches;
            return gate->touch(phase, x, y);
        }
        if (phase != engine::TouchPhase::Began && gateTouches > 0) {
            if (phase != engine::TouchPhase::Moved) --gateTouches;
            if (gate) gate->touch(phase, x, y);
            return true;
        }
        switch (phase) {
            case engine::TouchPhase::Began:
                return movie.touchBegan();
            case engine::TouchPhase::Ended:
                movie.touchEnded();
                break;
            case engine::TouchPhase::Cancelled:
                movie.touchCancelled();
                break;
            case engine::TouchPhase::Moved:
                break;
        }
        return true;
    });
    LinuxServices services(host->runLoop(), options.profile, options.bundle, &movie, &host->views(),
                           &host->alerts(), &host->photoPicker());
    if (const std::string fault =
            game::BundleCheck::check(services.files().bundlePath(), options.profile);
        !fault.empty()) {
        platform::logCritical("Host", "%s", game::BundleCheck::refusal(fault).c_str());
        return 1;
    }
    // Network answers take no time on the virtual clock: each frame waits for the requests
    // it sent, so a run plays the same on a fast machine and a slow one.
    // Work on other threads (a camera's still, a picture decoded, a sheet parsed) takes real
    // time: while any is under way the frames keep the wall clock's pace, so that a script's
    // waits and the monkey's limits give it the seconds they say, however fast the frames go.
    host->setBetweenFrames([lastFrame = std::chrono::steady_clock::now()]() mutable {
        LinuxServices::settleNetwork();
        if (platform::OffThreadWork::underWay() > 0) {
            std::this_thread::sleep_until(
                lastFrame + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(HeadlessHost::kFrameDt)));
        }
        lastFrame = std::chrono::steady_clock::now();
    });
    game::MivoSpriggle::setTileViewMaker([] {
        auto view = std::make_unique<HeadlessTileView>();
        tileView = view.get();
        return view;
    });
    game::QKParentalLock::setViewMaker([] { return std::make_unique<HeadlessParentalLockView>(); });
    host->setPlatformInput(
        [](const std::string& text) {
            auto* gate = shownGateView();
            return gate && gate->type(text);
        },
        [](const std::string& control) {
            if (auto* gate = shownGateView()) return gate->press(control);
            auto* page = shownWebView();
            return page && control == "close" && page->pressClose();
        });
    game::QKWebViewController::setViewMaker([] { return std::make_unique<HeadlessWebView>(); });
    const int scale = options.profile.scale;
    host->setOverlayPainter([scale](engine::Image& shot) {
        if (tileView) tileView->paint(shot, scale);
        if (auto* page = shownWebView()) page->paint(shot, scale);
        if (auto* gate = shownGateView()) gate->paint(shot, scale);
    });
    if (monkey) monkey->setLoadedSounds([&services] { return services.sound().loadedEffects(); });
    // A headless run is the same on every machine: no camera, whatever is plugged in, unless
    // a test camera is set.
    if (services.cameraSource().empty()) {
        platform::CameraQuery::setProbe({});
        services.capture().setDevicesAllowed(false);
    }
    platform::logInfo("Host", "Running headless as %s at scale %d (%dx%d pixels), bundle %s",
                      options.profile.name.c_str(), options.profile.scale,
                      options.profile.widthPixels(), options.profile.heightPixels(),
                      services.files().bundlePath().c_str());

    int status = 0;
    {
        HeadlessLaunch launch(*host);
        game::AppDelegate app({.host = &launch,
                               .crashReporter = &services.crashReporter(),
                               .attribution = &services.attribution(),
                               .settings = &services.settings()});
        host->makeCurrent();
        app.didFinishLaunching();
        app.didBecomeActive();
        host->step(options.frames);
        if (!host->play(script, options.screenshotDir)) status = 1;
        if (monkey && status == 0) {
            const bool held = monkey->play();
            std::printf("%s", monkey->summary().c_str());
            if (!held) status = 1;
        }
        host->makeCurrent();
        app.willTerminate();
    }
    // Photos and pictures still being written are finished before the services and the run
    // loop they answer through go.
    platform::BackgroundWorker::finishAll();
    if (wantsScreenshots && status == 0) {
        std::printf("Screenshots are in %s\n", options.screenshotDir.c_str());
    }
    return status;
}

}  // namespace hosts
