#include "hosts/gtk/GtkHost.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/Director.h"
#include "engine/base/Random.h"
#include "engine/gl/GL.h"
#include "game/MivoSpriggle/MivoSpriggle.h"
#include "game/MivoSpriggle/QKParentalLock.h"
#include "game/MivoSpriggle/QKWebViewController.h"
#include "game/app/AppDelegate.h"
#include "game/app/BundleCheck.h"
#include "hosts/common/DiskCaches.h"
#include "hosts/common/LinuxServices.h"
#include "hosts/common/PlayerLocale.h"
#include "hosts/common/WheelFingers.h"
#include "hosts/common/WindowFit.h"
#include "hosts/gtk/GtkAlerts.h"
#include "hosts/gtk/GtkMovieView.h"
#include "hosts/gtk/GtkParentalLockView.h"
#include "hosts/gtk/GtkPhotoPicker.h"
#include "hosts/gtk/GtkPlatformViews.h"
#include "hosts/gtk/GtkTileView.h"
#include "hosts/gtk/GtkWindowActivity.h"
#include "hosts/gtk/WebPageModule.h"
#include "hosts/gtk/WindowScreen.h"
#include "platform/app/Identity.h"
#include "platform/log/Log.h"
#include "platform/runloop/BackgroundWorker.h"
#include "platform/runloop/linux/GLibRunLoop.h"

namespace hosts {

namespace {

constexpr int kMouseTouchId = 0;

const char* phaseName(engine::TouchPhase phase) {
    switch (phase) {
        case engine::TouchPhase::Began:
            return "began";
        case engine::TouchPhase::Moved:
            return "moved";
        case engine::TouchPhase::Ended:
            return "ended";
        case engine::TouchPhase::Cancelled:
            return "cancelled";
    }
    return "?";
}

// A debugging aid: shows which touches reached the engine, and where.
class TouchLog : public engine::TouchHandler {
public:
    void touches(engine::TouchPhase phase, const std::vector<engine::Touch>& touches) override {
        for (const engine::Touch& t : touches) {
            platform::logMessage("Host", "Touch %d %s at %.1f %.1f", t.id, phaseName(phase),
                                 t.location.x, t.location.y);
        }
    }
};

// What the window needs to know of the screen it opens on: the display's first monitor.
struct MonitorInfo {
    int scale = 1;
    engine::Size geometry{1024, 768}, workArea{1024, 768};  // logical pixels
    bool touch = false;
};

MonitorInfo mainMonitor() {
    MonitorInfo info;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return info;
    if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
        info.touch = gdk_seat_get_capabilities(seat) & GDK_SEAT_CAPABILITY_TOUCH;
    }
    GListModel* monitors = gdk_display_get_monitors(display);
    if (g_list_model_get_n_items(monitors) == 0) return info;
    auto* monitor = GDK_MONITOR(g_list_model_get_item(monitors, 0));
    info.scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    info.geometry = info.workArea = engine::Size(float(area.width), float(area.height));
#ifdef GDK_WINDOWING_X11
    // Panels and docks are not the window's to cover; only X tells where they are.
    if (GDK_IS_X11_MONITOR(monitor)) {
        gdk_x11_monitor_get_workarea(monitor, &area);
        if (area.width > 0 && area.height > 0) {
            info.workArea = engine::Size(float(area.width), float(area.height));
        }
    }
#endif
    g_object_unref(monitor);
    return info;
}

}  // namespace

GtkHost::GtkHost(const CommandLine& options) : options_(options) {
    const char* logTouches = std::getenv("DRESSUP_LOG_TOUCHES");
    logTouches_ = logTouches && std::strcmp(logTouches, "1") == 0;
    // Tests that drive the wheel from outside lengthen the quiet time, so that a loaded
    // machine cannot split their steps into separate gestures.
    if (const char* quiet = std::getenv("DRESSUP_WHEEL_QUIET_MS")) {
        const long ms = std::strtol(quiet, nullptr, 10);
        if (ms > 0 && ms <= 60000) wheelQuietMs_ = unsigned(ms);
    }
}

GtkHost::~GtkHost() {
    activity_.reset();
    platform::Services::current().makeTileView = nullptr;
    platform::Services::current().makeGateView = nullptr;
    platform::Services::current().makeWebView = nullptr;
    forgetWheelFingers();
    if (clockTimer_) g_source_remove(clockTimer_);
    if (afterFirstFrame_) g_source_remove(afterFirstFrame_);
    if (memoryMonitor_) {
        g_signal_handlers_disconnect_by_data(memoryMonitor_, this);
        g_object_unref(memoryMonitor_);
    }
    if (app_) g_object_unref(app_);
}

int GtkHost::run(const char* argv0) {
    // GTK would take the whole locale, numbers too.
    gtk_disable_setlocale();
    adoptPlayerLocale();
    turnOffDiskCachesWithoutRoom();
    if (options_.seed) engine::Random::seed(*options_.seed);
    runLoop_ = std::make_unique<platform::GLibRunLoop>();
    runLoop_->setBeforeCallback([this] { makeCurrent(); });
    movie_ = std::make_unique<GtkMovieView>([this] { makeCurrent(); });
    movie_->holdUntilFirstFrame();
    views_ = std::make_unique<GtkPlatformViews>();
    alerts_ = std::make_unique<GtkAlerts>([this] { makeCurrent(); });
    photoPicker_ = std::make_unique<GtkPhotoPicker>(*runLoop_, options_.profile.isTablet,
                                                    platform::PixbufPhotoImages().mimeTypes());
    services_ =
        std::make_unique<LinuxServices>(*runLoop_, options_.profile, options_.bundle, movie_.get(),
                                        views_.get(), alerts_.get(), photoPicker_.get());

    // One game at a time: a second launch hands over to the running one, which comes to the
    // front, so that two never write the same settings and documents.
    app_ = gtk_application_new(platform::kApplicationId, G_APPLICATION_DEFAULT_FLAGS);
    g_signal_connect(app_, "activate", G_CALLBACK(onActivate), this);
    // Our own arguments were read already; GTK gets only the program name.
    char* argv[] = {const_cast<char*>(argv0), nullptr};
    const int status = g_application_run(G_APPLICATION(app_), 1, argv);
    delegate_.reset();
    // Photos and pictures still being written are finished before the services and the run
    // loop they answer through go.
    platform::BackgroundWorker::finishAll();
    return refused_ ? 1 : status;
}

void GtkHost::onActivate(GtkApplication* /*app*/, void* data) {
    auto* self = static_cast<GtkHost*>(data);
    if (self->delegate_) {
        platform::logDebug("Host", "Launched again: the running game comes to the front");
        if (self->window_) gtk_window_present(GTK_WINDOW(self->window_));
        return;
    }
    // Every window of the game, the refusal's too, shows the icon installed under its id.
    gtk_window_set_default_icon_name(platform::kApplicationId);
    if (const std::string fault =
            game::BundleCheck::check(self->services_->files().bundlePath(), self->options_.profile);
        !fault.empty()) {
        self->refuse(game::BundleCheck::refusal(fault));
        return;
    }
    game::AppDelegate::Outside outside;
    outside.host = self;
    outside.crashReporter = &self->services_->crashReporter();
    outside.attribution = &self->services_->attribution();
    outside.settings = &self->services_->settings();
    self->delegate_ = std::make_unique<game::AppDelegate>(std::move(outside));
    // The start-up asks for the window and the director at their place in it.
    self->delegate_->didFinishLaunching();
    if (self->director_) {
        gtk_widget_add_tick_callback(self->area_, reinterpret_cast<GtkTickCallback>(onTick), self,
                                     nullptr);
    }

    self->memoryMonitor_ = g_memory_monitor_dup_default();
    g_signal_connect(self->memoryMonitor_, "low-memory-warning", G_CALLBACK(onLowMemory), self);
    self->clockOffset_ = g_get_real_time() - g_get_monotonic_time();
    self->clockTimer_ = g_timeout_add_seconds(1, onClockCheck, self);
}

void GtkHost::refuse(const std::string& line) {
    platform::logCritical("Host", "%s", line.c_str());
    refused_ = true;
    // The player sees why in a window of its own; closing it ends the program.
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                               GTK_BUTTONS_CLOSE, "%s", line.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), platform::kDisplayName);
    gtk_window_set_application(GTK_WINDOW(dialog), app_);
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_window_destroy), nullptr);
    gtk_window_present(GTK_WINDOW(dialog));
}

void GtkHost::makeWindow() {
    const auto& profile = options_.profile;
    // The game's own size is the profile's pixels, in the monitor's logical pixels (GTK applies
    // the monitor's scale factor on top). Whatever size the window then takes, the game draws
    // at the profile's pixels and is shown letterboxed in it (WindowScreen).
    const MonitorInfo monitor = mainMonitor();
    const engine::Size game(float(profile.widthPixels()) / float(monitor.scale),
                            float(profile.heightPixels()) / float(monitor.scale));
    const fit::WindowPlan plan =
        fit::planWindow(game, monitor.geometry, monitor.workArea, monitor.touch);

    window_ = gtk_application_window_new(app_);
    gtk_window_set_title(GTK_WINDOW(window_), platform::kDisplayName);
    gtk_window_set_default_size(GTK_WINDOW(window_), plan.width, plan.height);
    if (plan.fullscreen) gtk_window_fullscreen(GTK_WINDOW(window_));

    GtkWidget* overlay = gtk_overlay_new();
    // The lower layer holds platform views (camera preview, movie) under the GL area.
    GtkWidget* platformViews = gtk_fixed_new();
    gtk_overlay_set_child(GTK_OVERLAY(overlay), platformViews);
    platformViews_ = platformViews;
    views_->attach(overlay, platformViews,
                   engine::Size(float(profile.widthPoints), float(profile.heightPoints)));
    alerts_->attach(window_);
    photoPicker_->attach(window_);

    area_ = gtk_gl_area_new();
    gtk_gl_area_set_use_es(GTK_GL_AREA(area_), TRUE);
    gtk_gl_area_set_required_version(GTK_GL_AREA(area_), 2, 0);
    gtk_gl_area_set_has_depth_buffer(GTK_GL_AREA(area_), FALSE);
    gtk_gl_area_set_auto_render(GTK_GL_AREA(area_), FALSE);
    gtk_widget_set_focusable(area_, TRUE);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), area_);
    g_signal_connect(area_, "unrealize", G_CALLBACK(onUnrealize), this);
    g_signal_connect(area_, "render", G_CALLBACK(onRender), this);
    // The promotion tile lies over the game, under the movie.
    platform::Services::current().makeTileView =
        [this, overlay]() -> std::unique_ptr<platform::QKTileView> {
        return std::make_unique<GtkTileView>(overlay, [this] { makeCurrent(); });
    };
    // The movie goes over the GL area, in front of the game, on the game's screen.
    movie_->attach(overlay, plan.width, plan.height);
    placeMovie(plan.width, plan.height);

    GtkEventController* events = gtk_event_controller_legacy_new();
    g_signal_connect(events, "event", G_CALLBACK(onEvent), this);
    gtk_widget_add_controller(area_, events);

    activity_ = std::make_unique<GtkWindowActivity>(window_,
                                                    [this](bool active) { activeChanged(active); });
    g_signal_connect(window_, "close-request", G_CALLBACK(onCloseRequest), this);

    gtk_window_set_child(GTK_WINDOW(window_), overlay);
    // The parental gate's card goes over everything, on the game's letterboxed screen.
    platform::Services::current().makeGateView = [this, overlay] {
        auto box = [this] {
            const auto& profile = options_.profile;
            const fit::Box b = fit::letterbox(
                engine::Size(float(gtk_widget_get_width(area_)),
                             float(gtk_widget_get_height(area_))),
                engine::Size(float(profile.widthPoints), float(profile.heightPoints)));
            return GtkParentalLockView::Box{b.x, b.y, b.width, b.height};
        };
        return std::make_unique<GtkParentalLockView>(overlay, box, [this] { makeCurrent(); });
    };
    // In-app pages go over the whole window; links that leave the game go to the desktop.
    platform::Services::current().makeWebView = [this, overlay] {
        return webpage::makeView(overlay, [this] { makeCurrent(); });
    };
    platform::Services::current().openExternally = [](const std::string& url) {
        GError* error = nullptr;
        if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
            platform::logInfo("Host", "No application opened a page: %s",
                              error ? error->message : "unknown");
            if (error) g_error_free(error);
        }
    };
    gtk_window_present(GTK_WINDOW(window_));

    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
    if (surface) g_signal_connect(surface, "notify::state", G_CALLBACK(onSurfaceState), this);
}

void GtkHost::makeCurrent() {
    if (area_ && gtk_widget_get_realized(area_)) gtk_gl_area_make_current(GTK_GL_AREA(area_));
}

engine::Director* GtkHost::makeDirector() {
    // Presenting the window realized the GL area, which made its context.
    if (!area_ || !gtk_widget_get_realized(area_)) {
        platform::logCritical("Host", "The window's GL area is not realized: no director");
        return nullptr;
    }
    gtk_gl_area_make_current(GTK_GL_AREA(area_));
    if (GError* error = gtk_gl_area_get_error(GTK_GL_AREA(area_))) {
        platform::logCritical("Host", "No OpenGL ES context for the window: %s", error->message);
        return nullptr;
    }
    const auto& profile = options_.profile;
    screen_ = std::make_unique<WindowScreen>(profile.widthPixels(), profile.heightPixels());
    if (!screen_->isComplete()) {
        screen_.reset();
        platform::logCritical("Host", "The window cannot hold the game's screen: no director");
        return nullptr;
    }
    director_ = std::make_unique<engine::Director>(
        engine::Size(float(profile.widthPoints), float(profile.heightPoints)),
        float(profile.scale));
    wheelFingers_ = std::make_unique<WheelFingers>(director_->touchDispatcher(),
                                                   [this] { return nextTouchId_++; });
    if (logTouches_) {
        touchLog_ = std::make_unique<TouchLog>();
        director_->touchDispatcher().addHandler(touchLog_.get());
        platform::logMessage("Host", "Logging touches");
    }
    return director_.get();
}

void GtkHost::removeDirectorView() {
    // Hidden, not destroyed: its GL context must live until the director has ended.
    if (area_) gtk_widget_set_visible(area_, FALSE);
}

void GtkHost::onUnrealize(GtkWidget* area, void* data) {
    auto* self = static_cast<GtkHost*>(data);
    gtk_gl_area_make_current(GTK_GL_AREA(area));
    if (self->delegate_) self->delegate_->willTerminate();
    self->delegate_.reset();
    self->forgetWheelFingers();
    if (self->director_ && self->touchLog_) {
        self->director_->touchDispatcher().removeHandler(self->touchLog_.get());
    }
    self->touchLog_.reset();
    self->wheelFingers_.reset();
    self->director_.reset();
    self->screen_.reset();
}

int GtkHost::onTick(GtkWidget* /*widget*/, void* frameClock, void* data) {
    auto* self = static_cast<GtkHost*>(data);
    const long long now = gdk_frame_clock_get_frame_time(static_cast<GdkFrameClock*>(frameClock));
    if (self->lastFrameTime_ != 0) self->pendingDt_ += (now - self->lastFrameTime_) / 1e6;
    self->lastFrameTime_ = now;
    // The window was resized: the movie follows the game's screen (not while GTK draws).
    const int width = gtk_widget_get_width(self->area_),
              height = gtk_widget_get_height(self->area_);
    if (width > 0 && height > 0 &&
        (width != self->movieArea_[0] || height != self->movieArea_[1])) {
        self->placeMovie(width, height);
    }
    if (self->director_ && self->director_->isAnimating() && self->screen_) {
        // The frame is made here, in the game's own framebuffer; the window is drawn again
        // only when the frame drew something. A frame that comes after a long stall must not
        // make animations jump.
        self->makeCurrent();
        const double dt = std::min(self->pendingDt_, 0.25);
        self->pendingDt_ = 0;
        self->screen_->bind();
        self->director_->mainLoop(dt);
        if (self->director_->drewLastFrame()) gtk_gl_area_queue_render(GTK_GL_AREA(self->area_));
    }
    return G_SOURCE_CONTINUE;
}

int GtkHost::onRender(GtkWidget* /*area*/, void* /*context*/, void* data) {
    auto* self = static_cast<GtkHost*>(data);
    if (!self->director_ || !self->screen_) return FALSE;
    GLint window = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &window);
    const int factor = gtk_widget_get_scale_factor(self->area_);
    self->screen_->present(GLuint(window), gtk_widget_get_width(self->area_) * factor,
                           gtk_widget_get_height(self->area_) * factor);
    if (!self->firstFrameShown_) {
        self->firstFrameShown_ = true;
        // Not while GTK draws: the movie's layer may change.
        self->afterFirstFrame_ = g_idle_add_once(
            [](void* data) {
                auto* host = static_cast<GtkHost*>(data);
                host->afterFirstFrame_ = 0;
                host->afterFirstFrame();
            },
            self);
    }
    return TRUE;
}

void GtkHost::afterFirstFrame() {
    // What the launch does not wait for: the intro's film and the cameras.
    makeCurrent();
    movie_->firstFrameShown();
    services_->watchCameras();
}

void GtkHost::placeMovie(int width, int height) {
    movieArea_[0] = width;
    movieArea_[1] = height;
    const auto& profile = options_.profile;
    const fit::Box box =
        fit::letterbox(engine::Size(float(width), float(height)),
                       engine::Size(float(profile.widthPoints), float(profile.heightPoints)));
    movie_->setFrame(int(std::lround(box.x)), int(std::lround(box.y)), int(std::lround(box.width)),
                     int(std::lround(box.height)));
    if (profile.widthPoints > 0) {
        GtkTileView::setScreen(box.x, box.y, box.width / double(profile.widthPoints));
    }
}

int GtkHost::touchId(GdkEventSequence* sequence) {
    auto it = touchIds_.find(sequence);
    if (it != touchIds_.end()) return it->second;
    const int id = nextTouchId_++;
    touchIds_[sequence] = id;
    return id;
}

int GtkHost::onEvent(void* /*controller*/, void* eventPtr, void* data) {
    auto* self = static_cast<GtkHost*>(data);
    if (!self->director_) return FALSE;
    auto* event = static_cast<GdkEvent*>(eventPtr);
    const GdkEventType type = gdk_event_get_event_type(event);
    double sx = 0, sy = 0;
    if (!gdk_event_get_position(event, &sx, &sy)) {
        // A wheel event carries no position: ask the seat's pointer where it is.
        GdkSurface* surface = gdk_event_get_surface(event);
        GdkSeat* seat =
            surface ? gdk_display_get_default_seat(gdk_surface_get_display(surface)) : nullptr;
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        if (type != GDK_SCROLL || !pointer ||
            !gdk_surface_get_device_position(surface, pointer, &sx, &sy, nullptr)) {
            return FALSE;
        }
    }
    // Surface coordinates to the GL area's, then to view points through the letterbox the
    // game is drawn in.
    double nx = 0, ny = 0;
    GtkNative* native = gtk_widget_get_native(self->area_);
    gtk_native_get_surface_transform(native, &nx, &ny);
    double wx = 0, wy = 0;
    gtk_widget_translate_coordinates(GTK_WIDGET(native), self->area_, sx - nx, sy - ny, &wx, &wy);
    const auto& profile = self->options_.profile;
    const engine::Vec2 point =
        fit::toGamePoints({float(wx), float(wy)},
                          engine::Size(float(gtk_widget_get_width(self->area_)),
                                       float(gtk_widget_get_height(self->area_))),
                          engine::Size(float(profile.widthPoints), float(profile.heightPoints)));
    const float x = point.x, y = point.y;
    // Touches carry the run loop's clock, the one the gesture recognisers' timers run on.
    const double time = self->runLoop_->now();

    self->makeCurrent();
    auto& touches = self->director_->touchDispatcher();
    switch (type) {
        case GDK_SCROLL:
            return self->wheel(event, {x, y}, time);
        case GDK_BUTTON_PRESS:
            if (gdk_button_event_get_button(event) != 1) return FALSE;
            // A touch on the game beside an open photo library closes it and goes no further.
            if (self->photoPicker_->touchedGame()) return TRUE;
            self->liftWheelFingers();
            self->mouseDown_ = true;
            touches.touchBegan(kMouseTouchId, {x, y}, time);
            return TRUE;
        case GDK_MOTION_NOTIFY:
            if (!self->mouseDown_) return FALSE;
            touches.touchMoved(kMouseTouchId, {x, y}, time);
            return TRUE;
        case GDK_BUTTON_RELEASE:
            if (gdk_button_event_get_button(event) != 1 || !self->mouseDown_) return FALSE;
            self->mouseDown_ = false;
            touches.touchEnded(kMouseTouchId, {x, y}, time);
            return TRUE;
        case GDK_TOUCH_BEGIN:
            if (self->photoPicker_->touchedGame()) return TRUE;
            self->liftWheelFingers();
            touches.touchBegan(self->touchId(gdk_event_get_event_sequence(event)), {x, y}, time);
            return TRUE;
        case GDK_TOUCH_UPDATE:
            touches.touchMoved(self->touchId(gdk_event_get_event_sequence(event)), {x, y}, time);
            return TRUE;
        case GDK_TOUCH_END:
        case GDK_TOUCH_CANCEL: {
            GdkEventSequence* sequence = gdk_event_get_event_sequence(event);
            const int id = self->touchId(sequence);
            self->touchIds_.erase(sequence);
            if (type == GDK_TOUCH_END) {
                touches.touchEnded(id, {x, y}, time);
            } else {
                touches.touchCancelled(id, time);
            }
            return TRUE;
        }
        default:
            return FALSE;
    }
}

bool GtkHost::wheel(void* eventPtr, engine::Vec2 pointer, double time) {
    auto* event = static_cast<GdkEvent*>(eventPtr);
    // Real fingers or a held button own the touches; the wheel stays out of their way.
    if (mouseDown_ || !touchIds_.empty()) return false;
    float steps = 0;
    switch (gdk_scroll_event_get_direction(event)) {
        case GDK_SCROLL_UP:
        case GDK_SCROLL_LEFT:
            steps = -1;
            break;
        case GDK_SCROLL_DOWN:
        case GDK_SCROLL_RIGHT:
            steps = 1;
            break;
        case GDK_SCROLL_SMOOTH: {
            double dx = 0, dy = 0;
            gdk_scroll_event_get_deltas(event, &dx, &dy);
            // Some setups turn Shift with the wheel into a sideways scroll.
            steps = float(dy != 0 ? dy : dx);
            break;
        }
    }
    if (steps == 0 || !wheelFingers_) return true;
    const bool turn = gdk_event_get_modifier_state(event) & GDK_SHIFT_MASK;
    wheelFingers_->wheel(pointer, steps, turn, time);
    if (wheelQuietTimer_) g_source_remove(wheelQuietTimer_);
    wheelQuietTimer_ = g_timeout_add(wheelQuietMs_, onWheelQuiet, this);
    return true;
}

int GtkHost::onWheelQuiet(void* data) {
    auto* self = static_cast<GtkHost*>(data);
    self->wheelQuietTimer_ = 0;
    self->makeCurrent();
    self->liftWheelFingers();
    return G_SOURCE_REMOVE;
}

void GtkHost::liftWheelFingers() {
    if (wheelQuietTimer_) g_source_remove(wheelQuietTimer_);
    wheelQuietTimer_ = 0;
    if (wheelFingers_) wheelFingers_->lift();
}

void GtkHost::forgetWheelFingers() {
    if (wheelQuietTimer_) g_source_remove(wheelQuietTimer_);
    wheelQuietTimer_ = 0;
    if (wheelFingers_) wheelFingers_->forget();
}

void GtkHost::activeChanged(bool active) {
    if (!delegate_) return;
    makeCurrent();
    if (active) {
        delegate_->didBecomeActive();
    } else {
        mouseDown_ = false;
        forgetWheelFingers();  // cancelled with the others
        if (director_) director_->touchDispatcher().cancelAll(runLoop_->now());
        delegate_->willResignActive();
    }
}

void GtkHost::onSurfaceState(void* surface, void* /*pspec*/, void* data) {
    auto* self = static_cast<GtkHost*>(data);
    if (!self->delegate_) return;
    const bool minimized =
        gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED;
    if (minimized == self->minimized_) return;
    self->minimized_ = minimized;
    self->makeCurrent();
    if (minimized) {
        self->delegate_->didEnterBackground();
    } else {
        self->lastFrameTime_ = 0;
        self->pendingDt_ = 0;
        self->delegate_->willEnterForeground();
    }
}

void GtkHost::onLowMemory(void* /*monitor*/, int /*level*/, void* data) {
    auto* self = static_cast<GtkHost*>(data);
    if (!self->delegate_) return;
    self->makeCurrent();
    self->delegate_->didReceiveMemoryWarning();
}

int GtkHost::onClockCheck(void* data) {
    // Someone set the clock (or the machine slept): the wall clock jumped against the
    // monotonic one, which counts neither.
    constexpr long long kJumpMicroseconds = 5'000'000;
    auto* self = static_cast<GtkHost*>(data);
    const long long offset = g_get_real_time() - g_get_monotonic_time();
    const long long jump = offset - self->clockOffset_;
    self->clockOffset_ = offset;
    if ((jump > kJumpMicroseconds || jump < -kJumpMicroseconds) && self->delegate_) {
        self->makeCurrent();
        self->delegate_->significantTimeChange();
    }
    return G_SOURCE_CONTINUE;
}

int GtkHost::onCloseRequest(void* /*window*/, void* data) {
    auto* self = static_cast<GtkHost*>(data);
    // An open photo library closes with the window; its asker hears nothing.
    self->photoPicker_->attach(nullptr);
    self->makeCurrent();
    if (self->delegate_) self->delegate_->willTerminate();
    return FALSE;  // let the window close
}

}  // namespace hosts
