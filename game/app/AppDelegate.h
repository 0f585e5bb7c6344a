#pragma once

#include <functional>
#include <memory>

#include "engine/base/Registrations.h"
#include "platform/app/ApplicationDelegate.h"

namespace engine {
class Director;
class Scene;
}  // namespace engine
namespace platform {
class AttributionClient;
class CrashReporter;
class Settings;
}  // namespace platform

namespace game {

class SpriggleService;

// The host's part of the launch: the delegate asks for the window, then for the director with
// its GL view, at their place in the start-up.
class AppHost {
public:
    virtual ~AppHost() = default;
    virtual void makeWindow() = 0;
    // Null when there is no GL context for it (the host says why).
    virtual engine::Director* makeDirector() = 0;
    // Takes the director's view out of the window at termination; the window and the layer of
    // platform views stay for what still stands in them until the director has ended.
    virtual void removeDirectorView() {}
};

// Interface orientations, as bits of a mask.
enum Orientation : unsigned {
    kOrientationPortrait = 1u << 0,
    kOrientationPortraitUpsideDown = 1u << 1,
    kOrientationLandscapeLeft = 1u << 2,
    kOrientationLandscapeRight = 1u << 3,
};

// The game's side of the application life cycle: the start-up in its fixed order, then the
// life-cycle events mapped onto the director.
class AppDelegate : public platform::ApplicationDelegate {
public:
    // What the start-up calls out to. A missing one is logged and its step skipped.
    struct Outside {
        AppHost* host = nullptr;
        platform::CrashReporter* crashReporter = nullptr;
        platform::AttributionClient* attribution = nullptr;
        const platform::Settings* settings = nullptr;
        // Null: SpriggleService::sharedInstance().
        SpriggleService* crossPromotion = nullptr;
        // The scene the director runs first. Empty: the intro movie, with the title screen
        // built before it as the scene that follows.
        std::function<std::shared_ptr<engine::Scene>()> firstScene = nullptr;
    };

    static constexpr const char* kIntroMovieFile = "intromovie.mp4";

    // The setting that holds the install-attribution app token.
    static constexpr const char* kAttributionTokenSetting = "attribution_app_token";

    explicit AppDelegate(Outside outside);
    ~AppDelegate() override;

    void didFinishLaunching() override;
    void willResignActive() override;
    void didBecomeActive() override;
    void didEnterBackground() override;
    void willEnterForeground() override;
    void willTerminate() override;
    void didReceiveMemoryWarning() override;
    void significantTimeChange() override;

    // The director, kept from launch on; null before.
    engine::Director* viewController() const { return viewController_; }

    // What the director is told about rotation: the game stands in portrait; a tablet may
    // also turn it upside down. The device kind comes from the device profile (none: a phone).
    bool shouldAutorotateToInterfaceOrientation(Orientation orientation) const;
    bool shouldAutorotate() const;
    unsigned supportedInterfaceOrientations() const;
    Orientation preferredInterfaceOrientationForPresentation() const;

    // The way the game's interface stands now: portrait unless the host turned it (a tablet
    // held upside down). The camera scenes turn their stills by it. Main thread.
    static Orientation interfaceOrientation();
    static void setInterfaceOrientation(Orientation orientation);

private:
    void resumedFromBackground();

    Outside outside_;
    engine::Director* viewController_ = nullptr;
    bool terminated_ = false;
    bool inBackground_ = false;
    // The delayed calls it hands the run loop end with it.
    engine::Registrations registrations_;
};

}  // namespace game
