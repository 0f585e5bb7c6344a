#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/Director.h"
#include "engine/input/Touch.h"
#include "engine/textures/Image.h"
#include "hosts/headless/EglContext.h"
#include "platform/alert/Alerts.h"
#include "platform/app/DeviceProfile.h"
#include "platform/photos/ScriptedPhotoPicker.h"
#include "platform/runloop/VirtualRunLoop.h"
#include "platform/views/PlatformView.h"

namespace hosts {

struct ScriptStep;
struct Script;

// The game without a window: a surfaceless GL context, our own framebuffer as the window,
// frames stepped with a fixed dt on a virtual clock, touches and screenshots on demand.
//
// Frame k is drawn at virtual time (k - 1) / 60 s; after it, the clock moves on by 1/60 s and
// every delayed call that fell due on the way runs. So a call due at 0.1 s runs between the
// sixth frame and the seventh.
class HeadlessHost {
public:
    static constexpr double kFrameDt = 1.0 / 60.0;
    static constexpr double kOffThreadWaitSeconds = 60;

    // Null, with a log line, when no GL context can be made. Without `pixels` the window is a
    // single pixel: every draw call is still made, but the rasteriser fills next to nothing
    // (long runs that take no screenshots go many times faster on a software renderer).
    static std::unique_ptr<HeadlessHost> create(const platform::DeviceProfile& profile,
                                                bool pixels = true);
    ~HeadlessHost();

    engine::Director& director() { return *director_; }
    platform::VirtualRunLoop& runLoop() { return runLoop_; }
    // The window's platform views, under the game: drawn in screenshots.
    platform::PlatformViewLayer& views() { return views_; }
    // Alerts wait here until a script step presses one of their buttons.
    platform::RecordingAlerts& alerts() { return alerts_; }
    // The photo library: a request waits until a script step or the monkey answers it.
    platform::ScriptedPhotoPicker& photoPicker() { return photoPicker_; }
    const platform::DeviceProfile& profile() const { return profile_; }
    void makeCurrent();

    void step(int frames = 1);
    // Steps `frames` frames as a played run does (the launch's frames, every script step's and
    // the monkey's): before each, work on other threads (decodes, a camera's still, a picture
    // written) is let finish, up to kOffThreadWaitSeconds of real time. That work takes no
    // time on the virtual clock, so a loaded machine plays the same frames as an idle one.
    void play(int frames);
    // Steps as many frames as fit in `seconds` (at least one when seconds > 0).
    void stepSeconds(double seconds);

    // Touches in view points, origin top left.
    void touchBegan(int id, float x, float y);
    void touchMoved(int id, float x, float y);
    void touchEnded(int id, float x, float y);
    // A platform view over the game (the movie) sees each touch first: when it takes the
    // touch's beginning, the rest of that touch goes to it too, and none of it to the game.
    using TouchOverlay = std::function<bool(engine::TouchPhase phase, float x, float y)>;
    void setTouchOverlay(TouchOverlay overlay) { overlay_ = std::move(overlay); }
    // Runs after every frame, once the clock has moved on (the host's own I/O, for instance).
    void setBetweenFrames(std::function<void()> work) { betweenFrames_ = std::move(work); }
    // Paints what shows above the game (platform views over the GL area) into read pixels.
    void setOverlayPainter(std::function<void(engine::Image&)> painter) {
        overlayPainter_ = std::move(painter);
    }

    // The platform view over the game that takes text ("type TEXT") and the one with named
    // controls ("press NAME"); each answers whether something on screen took it.
    using PlatformInput = std::function<bool(const std::string& what)>;
    void setPlatformInput(PlatformInput typeText, PlatformInput pressControl) {
        typeText_ = std::move(typeText);
        pressControl_ = std::move(pressControl);
    }
    bool typeText(const std::string& text) { return typeText_ && typeText_(text); }
    bool pressControl(const std::string& name) { return pressControl_ && pressControl_(name); }
    // Whether something on screen takes text now (typing nothing changes nothing).
    bool takesText() { return typeText(""); }

    // The game's pixels with what shows above it, top row first, straight alpha.
    engine::Image readPixels();
    // What the window shows: the game over the platform views.
    engine::Image readWindow();
    bool screenshot(const std::string& path);

    // Plays one script step, its frames as play(frames) does; screenshots go into
    // `screenshotDir`. A wait for a scene steps frames until the scene stands alone on screen
    // in a showing newer than the one the last such wait saw, so waiting twice for one scene
    // needs it shown again in between.
    bool play(const ScriptStep& step, const std::string& screenshotDir);
    bool play(const Script& script, const std::string& screenshotDir);

private:
    bool waitForScene(const ScriptStep& step);
    // Runs the answers of work on other threads as they come, in real time, until none is
    // under way or kOffThreadWaitSeconds have passed.
    void awaitOffThreadWork();
    // Answers the photo library's request, waiting a bounded time for one.
    bool answerPhotoPicker(const ScriptStep& step);

    HeadlessHost(const platform::DeviceProfile& profile, std::unique_ptr<EglContext> context,
                 bool pixels);

    platform::DeviceProfile profile_;
    std::unique_ptr<EglContext> context_;
    std::unique_ptr<OffscreenFramebuffer> framebuffer_;
    platform::VirtualRunLoop runLoop_;
    platform::PlatformViewLayer views_;
    platform::RecordingAlerts alerts_;
    platform::ScriptedPhotoPicker photoPicker_{runLoop_};
    std::unique_ptr<engine::Director> director_;
    TouchOverlay overlay_;
    PlatformInput typeText_, pressControl_;
    std::function<void()> betweenFrames_;
    std::function<void(engine::Image&)> overlayPainter_;
    std::set<int> overlayTouches_;
    unsigned waitedShowing_ = 0;
};

}  // namespace hosts
