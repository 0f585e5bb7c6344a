#pragma once

#include <map>
#include <memory>

#include "engine/base/Geometry.h"
#include "game/app/AppDelegate.h"
#include "hosts/common/CommandLine.h"

typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWidget GtkWidget;
typedef struct _GdkEventSequence GdkEventSequence;
typedef struct _GMemoryMonitor GMemoryMonitor;

namespace engine {
class Director;
class TouchHandler;
}  // namespace engine
namespace platform {
class GLibRunLoop;
class ApplicationDelegate;
}  // namespace platform

namespace hosts {

class GtkMovieView;
class GtkPlatformViews;
class GtkAlerts;
class GtkPhotoPicker;
class GtkWindowActivity;
class LinuxServices;
class WheelFingers;
class WindowScreen;

// The game in a GTK window: a portrait window of the device profile's size where it fits the
// monitor (smaller where it does not, the whole monitor on a small or touch screen), resizable,
// the game drawn at the profile's size and shown letterboxed in a transparent GL area on top of
// an overlay whose lower layer holds platform views. The GL
// area's context is current whenever game code runs. The game's start-up asks it for the
// window and the director.
class GtkHost : public game::AppHost {
public:
    explicit GtkHost(const CommandLine& options);
    ~GtkHost();

    int run(const char* argv0);

private:
    static void onActivate(GtkApplication* app, void* self);
    // Tells the player, in a window, that the game cannot start and why; logs it too.
    void refuse(const std::string& line);
    static void onUnrealize(GtkWidget* area, void* self);
    static int onRender(GtkWidget* area, void* context, void* self);
    static int onTick(GtkWidget* widget, void* frameClock, void* self);
    static int onEvent(void* controller, void* event, void* self);
    void activeChanged(bool active);
    static void onSurfaceState(void* surface, void* pspec, void* self);
    static int onCloseRequest(void* window, void* self);
    static int onWheelQuiet(void* self);
    static void onLowMemory(void* monitor, int level, void* self);
    static int onClockCheck(void* self);

    void makeWindow() override;
    engine::Director* makeDirector() override;
    void removeDirectorView() override;

    void makeCurrent();
    // Starts what waited for the window's first frame.
    void afterFirstFrame();
    // The movie covers the game's screen in a GL area `width` x `height` logical pixels.
    void placeMovie(int width, int height);
    int touchId(GdkEventSequence* sequence);
    // Without a touch screen the wheel pinches, and turns with Shift, as two fingers around
    // the pointer would; the fingers lift after a short quiet time.
    bool wheel(void* event, engine::Vec2 pointer, double time);
    void liftWheelFingers();
    void forgetWheelFingers();

    CommandLine options_;
    GtkApplication* app_ = nullptr;
    GtkWidget* window_ = nullptr;
    GtkWidget* area_ = nullptr;
    // The layer under the GL area for platform views that stand behind the game.
    GtkWidget* platformViews_ = nullptr;
    std::unique_ptr<platform::GLibRunLoop> runLoop_;
    // Goes after the services that hand it to the game.
    std::unique_ptr<GtkMovieView> movie_;
    std::unique_ptr<GtkPlatformViews> views_;
    std::unique_ptr<GtkAlerts> alerts_;
    std::unique_ptr<GtkPhotoPicker> photoPicker_;
    std::unique_ptr<LinuxServices> services_;
    // The game's screen: the director draws into it, the window shows it letterboxed.
    std::unique_ptr<WindowScreen> screen_;
    std::unique_ptr<engine::Director> director_;
    std::unique_ptr<platform::ApplicationDelegate> delegate_;
    long long lastFrameTime_ = 0;
    double pendingDt_ = 0;
    bool minimized_ = false;
    // Whether the window, or a dialog of the game's own over it, holds the focus.
    std::unique_ptr<GtkWindowActivity> activity_;
    int movieArea_[2] = {0, 0};  // the GL area's size the movie was placed for
    bool mouseDown_ = false;
    int nextTouchId_ = 1;
    std::map<GdkEventSequence*, int> touchIds_;
    // DRESSUP_LOG_TOUCHES=1 logs every touch the engine receives.
    bool logTouches_ = false;
    bool refused_ = false;
    // Wheel fingers lift once the wheel has been quiet this long.
    unsigned wheelQuietMs_ = 250;
    std::unique_ptr<engine::TouchHandler> touchLog_;
    std::unique_ptr<WheelFingers> wheelFingers_;
    unsigned wheelQuietTimer_ = 0;
    GMemoryMonitor* memoryMonitor_ = nullptr;
    // The wall clock's lead over the monotonic clock, microseconds: a jump is a time change.
    long long clockOffset_ = 0;
    unsigned clockTimer_ = 0;
    bool firstFrameShown_ = false;
    unsigned afterFirstFrame_ = 0;
};

}  // namespace hosts
