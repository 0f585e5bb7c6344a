#include "hosts/gtk/GtkHost.h"

#include <gtk/gtk.h>

#include "engine/Director.h"
#include "engine/base/Random.h"
#include "game/app/AppDelegate.h"
#include "hosts/common/LinuxServices.h"
#include "platform/app/Identity.h"
#include "platform/log/Log.h"
#include "platform/runloop/linux/GLibRunLoop.h"

namespace hosts {

namespace {

constexpr int kMouseTouchId = 0;

int monitorScaleFactor() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return 1;
    GListModel* monitors = gdk_display_get_monitors(display);
    if (g_list_model_get_n_items(monitors) == 0) return 1;
    auto* monitor = GDK_MONITOR(g_list_model_get_item(monitors, 0));
    const int factor = gdk_monitor_get_scale_factor(monitor);
    g_object_unref(monitor);
    return factor > 0 ? factor : 1;
}

}  // namespace

GtkHost::GtkHost(const CommandLine& options) : options_(options) {}

GtkHost::~GtkHost() {
    if (app_) g_object_unref(app_);
}

int GtkHost::run(const char* argv0) {
    if (options_.seed) engine::Random::seed(*options_.seed);
    runLoop_ = std::make_unique<platform::GLibRunLoop>();
    runLoop_->setBeforeCallback([this] { makeCurrent(); });
    services_ = std::make_unique<LinuxServices>(*runLoop_, options_.profile, options_.bundle);

    app_ = gtk_application_new(platform::kApplicationId, G_APPLICATION_NON_UNIQUE);
    g_signal_connect(app_, "activate", G_CALLBACK(onActivate), this);
    // Our own arguments were read already; GTK gets only the program name.
    char* argv[] = {const_cast<char*>(argv0), nullptr};
    const int status = g_application_run(G_APPLICATION(app_), 1, argv);
    delegate_.reset();
    return status;
}

void GtkHost::onActivate(GtkApplication* app, void* data) {
    auto* self = static_cast<GtkHost*>(data);
    const auto& profile = self->options_.profile;
    // The GL area gets the profile's pixel size: points times the content scale, divided by
    // the monitor's own scale factor, which GTK applies on top.
    const int factor = monitorScaleFactor();
    const int width = profile.widthPixels() / factor;
    const int height = profile.heightPixels() / factor;

    self->window_ = gtk_application_window_new(app);
    gtk_window_set_title(GTK_WINDOW(self->window_), platform::kDisplayName);
    gtk_window_set_default_size(GTK_WINDOW(self->window_), width, height);
    gtk_window_set_resizable(GTK_WINDOW(self->window_), FALSE);

    GtkWidget* overlay = gtk_overlay_new();
    // The lower layer holds platform views (camera preview, movie) under the GL area.
    GtkWidget* platformViews = gtk_fixed_new();
    gtk_widget_set_size_request(platformViews, width, height);
    gtk_overlay_set_child(GTK_OVERLAY(overlay), platformViews);

    self->area_ = gtk_gl_area_new();
    gtk_gl_area_set_use_es(GTK_GL_AREA(self->area_), TRUE);
    gtk_gl_area_set_required_version(GTK_GL_AREA(self->area_), 2, 0);
    gtk_gl_area_set_has_depth_buffer(GTK_GL_AREA(self->area_), FALSE);
    gtk_gl_area_set_auto_render(GTK_GL_AREA(self->area_), FALSE);
    gtk_widget_set_size_request(self->area_, width, height);
    gtk_widget_set_focusable(self->area_, TRUE);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), self->area_);
    g_signal_connect(self->area_, "realize", G_CALLBACK(onRealize), self);
    g_signal_connect(self->area_, "unrealize", G_CALLBACK(onUnrealize), self);
    g_signal_connect(self->area_, "render", G_CALLBACK(onRender), self);

    GtkEventController* events = gtk_event_controller_legacy_new();
    g_signal_connect(events, "event", G_CALLBACK(onEvent), self);
    gtk_widget_add_controller(self->area_, events);

    g_signal_connect(self->window_, "notify::is-active", G_CALLBACK(onActiveChanged), self);
    g_signal_connect(self->window_, "close-request", G_CALLBACK(onCloseRequest), self);

    gtk_window_set_child(GTK_WINDOW(self->window_), overlay);
    gtk_window_present(GTK_WINDOW(self->window_));

    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(self->window_));
    if (surface) g_signal_connect(surface, "notify::state", G_CALLBACK(onSurfaceState), self);
}

void GtkHost::makeCurrent() {
    if (area_ && gtk_widget_get_realized(area_)) gtk_gl_area_make_current(GTK_GL_AREA(area_));
}

void GtkHost::onRealize(GtkWidget* area, void* data) {
    auto* self = static_cast<GtkHost*>(data);
    gtk_gl_area_make_current(GTK_GL_AREA(area));
    if (GError* error = gtk_gl_area_get_error(GTK_GL_AREA(area))) {
        platform::log("No OpenGL ES context for the window: %s", error->message);
        return;
    }
    const auto& profile = self->options_.profile;
    self->director_ = std::make_unique<engine::Director>(
        engine::Size(float(profile.widthPoints), float(profile.heightPoints)),
        float(profile.scale));
    self->delegate_ = std::make_unique<game::AppDelegate>();
    self->delegate_->didFinishLaunching();
    gtk_widget_add_tick_callback(area, reinterpret_cast<GtkTickCallback>(onTick), self, nullptr);
}

void GtkHost::onUnrealize(GtkWidget* area, void* data) {
    auto* self = static_cast<GtkHost*>(data);
    gtk_gl_area_make_current(GTK_GL_AREA(area));
    if (self->delegate_) self->delegate_->willTerminate();
    self->delegate_.reset();
    self->director_.reset();
}

int GtkHost::onTick(GtkWidget* /*widget*/, void* frameClock, void* data) {
    auto* self = static_cast<GtkHost*>(data);
    const long long now = gdk_frame_clock_get_frame_time(static_cast<GdkFrameClock*>(frameClock));
    if (self->lastFrameTime_ != 0) self->pendingDt_ += (now - self->lastFrameTime_) / 1e6;
    self->lastFrameTime_ = now;
    if (self->director_ && self->director_->isAnimating()) {
        gtk_gl_area_queue_render(GTK_GL_AREA(self->area_));
    }
    return G_SOURCE_CONTINUE;
}

int GtkHost::onRender(GtkWidget* /*area*/, void* /*context*/, void* data) {
    auto* self = static_cast<GtkHost*>(data);
    if (!self->director_) return FALSE;
    // A frame that comes after a long stall must not make animations jump.
    const double dt = std::min(self->pendingDt_, 0.25);
    self->pendingDt_ = 0;
    self->director_->mainLoop(dt);
    return TRUE;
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
    if (!gdk_event_get_position(event, &sx, &sy)) return FALSE;
    // Surface coordinates to the GL area's, then to view points.
    double nx = 0, ny = 0;
    GtkNative* native = gtk_widget_get_native(self->area_);
    gtk_native_get_surface_transform(native, &nx, &ny);
    double wx = 0, wy = 0;
    gtk_widget_translate_coordinates(GTK_WIDGET(native), self->area_, sx - nx, sy - ny, &wx, &wy);
    const double toPoints =
        double(gtk_widget_get_scale_factor(self->area_)) / self->options_.profile.scale;
    const float x = float(wx * toPoints), y = float(wy * toPoints);
    const double time = gdk_event_get_time(event) / 1000.0;

    self->makeCurrent();
    auto& touches = self->director_->touchDispatcher();
    switch (type) {
        case GDK_BUTTON_PRESS:
            if (gdk_button_event_get_button(event) != 1) return FALSE;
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

void GtkHost::onActiveChanged(void* window, void* /*pspec*/, void* data) {
    auto* self = static_cast<GtkHost*>(data);
    if (!self->delegate_) return;
    self->makeCurrent();
    if (gtk_window_is_active(GTK_WINDOW(window))) {
        self->delegate_->didBecomeActive();
    } else {
        self->mouseDown_ = false;
        if (self->director_) self->director_->touchDispatcher().cancelAll(0);
        self->delegate_->willResignActive();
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

int GtkHost::onCloseRequest(void* /*window*/, void* data) {
    auto* self = static_cast<GtkHost*>(data);
    self->makeCurrent();
    if (self->delegate_) self->delegate_->willTerminate();
    return FALSE;  // let the window close
}

}  // namespace hosts
