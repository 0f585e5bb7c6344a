#include "game/app/AppDelegate.h"

#include "engine/Director.h"
#include "engine/textures/formats/ResourceFormats.h"
#include "game/app/IntroMovie.h"
#include "game/app/SpriggleService.h"
#include "game/scenes/CapturePhotoLayer.h"
#include "game/scenes/CharacterMenu.h"
#include "game/scenes/CharacterPhotoLayer.h"
#include "game/scenes/DressingRoomLayer.h"
#include "game/scenes/MainMenuLayer.h"
#include "game/scenes/WorkBenchLayer.h"
#include "platform/app/ApplicationNotifications.h"
#include "platform/app/DeviceProfile.h"
#include "platform/app/Services.h"
#include "platform/attribution/AttributionClient.h"
#include "platform/crash/CrashReporter.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Log.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/RunLoop.h"
#include "platform/settings/Settings.h"
#include "platform/sound/SoundEngine.h"

namespace game {

namespace {

constexpr double kResumeDelay = 0.1;

// Told after the delegate's own handling, as observers of the platform's events expect.
void postApplicationNotification(const char* name) {
    if (auto* notifications = platform::Services::current().notifications) {
        notifications->post(name);
    }
}

bool isTablet() {
    const auto* device = platform::Services::current().device;
    return device && device->isTablet;
}

}  // namespace

AppDelegate::AppDelegate(Outside outside) : outside_(std::move(outside)) {}

AppDelegate::~AppDelegate() {
    registrations_.clear();
    // The host may have let its director go first.
    if (viewController_ && engine::Director::current() == viewController_) viewController_->end();
}

void AppDelegate::didFinishLaunching() {
    // Nothing starts before the crash reporter, so that a crash anywhere after is caught.
    if (outside_.crashReporter) {
        outside_.crashReporter->start();
    } else {
        platform::logMessage("Game", "Starting without a crash reporter");
    }

    SpriggleService& promotion =
        outside_.crossPromotion ? *outside_.crossPromotion : SpriggleService::sharedInstance();
    promotion.loadAsync();

    if (outside_.attribution) {
        platform::AttributionConfig config;
        config.appToken =
            outside_.settings ? outside_.settings->value(kAttributionTokenSetting) : "";
        config.environment = "production";
        config.delegate = &promotion;
        outside_.attribution->start(config);
    } else {
        platform::logMessage("Game", "Starting without an install-attribution client");
    }

    if (auto* defaults = platform::Services::current().defaults) {
        defaults->synchronize();
        defaults->registerDefaults(
            {{"character_snapshot_enabled", true}, {"pattern_snapshot_enabled", false}});
    } else {
        platform::logWarning("Game", "No user defaults: the snapshot settings are not registered");
    }

    if (!outside_.host) {
        platform::logCritical("Game", "No host to make the window: the game does not start");
        return;
    }
    outside_.host->makeWindow();
    viewController_ = outside_.host->makeDirector();
    if (!viewController_) {
        platform::logCritical("Game", "No director: the game does not start");
        return;
    }
    // Transparent, so that platform views under the GL view show through.
    viewController_->setClearColor({0, 0, 0, 0});
    viewController_->setAnimationInterval(1.0 / 60);
    // PVR images as premultiplied, and the device's resolution variants of every file.
    engine::installResourceFormats();
    // The game's own programs are built when a scene first draws with one (the dressing room),
    // not here: none of them draws the title.
    MainMenuLayer::registerScene();
    CharacterMenu::registerScene();
    DressingRoomLayer::registerScene();
    CharacterPhotoLayer::registerScene();
    WorkBenchLayer::registerScene();
    CapturePhotoLayer::registerScene();

    if (outside_.firstScene) {
        viewController_->runWithScene(outside_.firstScene());
        return;
    }
    // The title is built first, so its art and sounds are loaded before the movie starts.
    auto title = MainMenuLayer::scene();
    viewController_->runWithScene(IntroMovie::sceneWithMovieFile(kIntroMovieFile, title));
}

void AppDelegate::willResignActive() {
    if (viewController_) viewController_->pause();
    postApplicationNotification(platform::kApplicationWillResignActiveNotification);
}

void AppDelegate::didBecomeActive() {
    if (viewController_) viewController_->resume();
    if (platform::Services::current().runLoop) {
        registrations_.callAfter(kResumeDelay, [this] { resumedFromBackground(); });
    } else {
        platform::logWarning("Game", "No run loop: the sound setting is not applied");
    }
    postApplicationNotification(platform::kApplicationDidBecomeActiveNotification);
}

void AppDelegate::resumedFromBackground() {
    const auto& services = platform::Services::current();
    bool soundEnabled = false;
    if (services.defaults) {
        // The setting may have been changed while the game was away.
        services.defaults->synchronize();
        soundEnabled = services.defaults->boolForKey("sound_enabled");
    }
    platform::logDebug("Game", "Sound enabled %i", soundEnabled ? 1 : 0);
    platform::SoundEngine::shared().setMute(!soundEnabled);
    if (services.notifications) services.notifications->post("ApplicationDidBecomeActive");
}

void AppDelegate::didEnterBackground() {
    inBackground_ = true;
    if (viewController_) viewController_->stopAnimation();
    postApplicationNotification(platform::kApplicationDidEnterBackgroundNotification);
}

void AppDelegate::willEnterForeground() {
    inBackground_ = false;
    if (viewController_) viewController_->startAnimation();
}

void AppDelegate::willTerminate() {
    // The host may report it twice (the close request, then the window going away).
    if (terminated_) return;
    terminated_ = true;
    // However the game ends (the window closed, the program told to stop), it goes through
    // the background first, as it would on its way out on a phone: "App Closed" is recorded
    // there, once.
    if (!inBackground_) didEnterBackground();
    platform::logDebug("Game", "Terminating: ending the director");
    if (outside_.host) outside_.host->removeDirectorView();
    if (viewController_) viewController_->end();
}

void AppDelegate::didReceiveMemoryWarning() {
    if (viewController_) viewController_->purgeCachedData();
}

void AppDelegate::significantTimeChange() {
    if (viewController_) viewController_->setNextDeltaTimeZero(true);
}

bool AppDelegate::shouldAutorotateToInterfaceOrientation(Orientation orientation) const {
    if (isTablet()) {
        return orientation != kOrientationLandscapeLeft &&
               orientation != kOrientationLandscapeRight;
    }
    return orientation == kOrientationPortrait;
}

bool AppDelegate::shouldAutorotate() const {
    return isTablet();
}

unsigned AppDelegate::supportedInterfaceOrientations() const {
    return isTablet() ? kOrientationPortrait | kOrientationPortraitUpsideDown
                      : kOrientationPortrait;
}

Orientation AppDelegate::preferredInterfaceOrientationForPresentation() const {
    return kOrientationPortrait;
}

namespace {
Orientation currentOrientation = kOrientationPortrait;
}  // namespace

Orientation AppDelegate::interfaceOrientation() {
    return currentOrientation;
}

void AppDelegate::setInterfaceOrientation(Orientation orientation) {
    currentOrientation = orientation;
}

}  // namespace game
