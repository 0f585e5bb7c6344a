/*
 * Plays one movie at a time in a layer over the game and tells the listener given to play() when
 * it ends, fails or is tapped. play() checks the file, opens the stream and builds the layer, then
 * either starts playback or leaves the path waiting for firstFrameShown(). The end and a failure
 * during playback go through finish(), which takes everything down with stop() before it reports.
 * A tap is reported from an idle callback and leaves the layer up until the listener acts. An
 * overlay has to be attached before play() can succeed.
 */
#include "hosts/gtk/GtkMovieView.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <utility>

#include "hosts/gtk/OverlayLayers.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace hosts {

namespace {

// The style sheet below spells this class name out by hand, so the two have to change together.
constexpr const char* kMovieClass = "dressup-movie";

// Adds the rule once per process. The flag is set only after a display was found, so a call
// without one leaves the work to a later call.
void installWhiteBackground() {
    static bool installed = false;
    GdkDisplay* display = gdk_display_get_default();
    if (installed || !display) return;
    installed = true;
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, ".dressup-movie { background-color: white; }", -1);
    gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(css),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

}  // namespace

GtkMovieView::GtkMovieView(std::function<void()> beforeCallback)
    : beforeCallback_(std::move(beforeCallback)) {}

// stop() still needs the overlay to take the layer out, so the overlay's reference is dropped
// last.
GtkMovieView::~GtkMovieView() {
    listener_ = nullptr;
    stop();
    if (overlay_) g_object_unref(overlay_);
}

// A null overlay is accepted, and play() then returns false. The movie covers the whole given size
// until setFrame() says otherwise.
void GtkMovieView::attach(GtkWidget* overlay, int width, int height) {
    if (overlay_) g_object_unref(overlay_);
    overlay_ = overlay ? GTK_WIDGET(g_object_ref(overlay)) : nullptr;
    setFrame(0, 0, width, height);
}

void GtkMovieView::setFrame(int x, int y, int width, int height) {
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
    if (picture_) gtk_widget_set_size_request(picture_, width_, height_);
    placePicture();
}

// Replaces whatever was showing, with no report to the earlier listener. When it returns false,
// nothing was added to the overlay and the new listener is not stored, so the return value is the
// only sign of failure.
bool GtkMovieView::play(const std::string& path, Listener* listener) {
    stop();
    if (!overlay_) {
        platform::logWarning("Host", "Movie: no window to show %s in", path.c_str());
        return false;
    }
    // GStreamer's file source would wait for ever on a named pipe.
    std::string reason;
    // The descriptor only proves that the path is a readable regular file; GTK opens the file
    // again by name.
    if (const int fd = platform::Files::openRegularFile(path, reason); fd >= 0) {
        ::close(fd);
    } else {
        platform::logWarning("Host", "Movie: cannot read %s: %s", path.c_str(), reason.c_str());
        return false;
    }
    installWhiteBackground();
    if (!held_ && !openStream(path)) return false;
    // The view keeps its own reference beside the overlay's, so stop() can still ask for the
    // layer's parent after the window has let go of it. The picture belongs to the layer and is
    // not counted separately.
    layer_ = GTK_WIDGET(g_object_ref_sink(gtk_fixed_new()));
    // White behind the picture only: beside a letterboxed game the window's bars show.
    picture_ = gtk_picture_new();
    // The larger of the two scales wins: a 1280x720 movie in a 400x600 frame is scaled by 600/720
    // to about 1067x600, and some 333 pixels are cut off on each side.
    gtk_picture_set_content_fit(GTK_PICTURE(picture_), GTK_CONTENT_FIT_COVER);
    // Without this the movie's own size would be the picture's minimum and could push it beyond
    // the frame.
    gtk_picture_set_can_shrink(GTK_PICTURE(picture_), TRUE);
    gtk_widget_add_css_class(picture_, kMovieClass);
    gtk_widget_set_size_request(picture_, width_, height_);
    gtk_widget_set_overflow(layer_, GTK_OVERFLOW_HIDDEN);
    gtk_fixed_put(GTK_FIXED(layer_), picture_, 0, 0);
    placePicture();

    GtkGesture* click = gtk_gesture_click_new();
    g_signal_connect(click, "pressed", G_CALLBACK(onPressed), this);
    g_signal_connect(click, "released", G_CALLBACK(onReleased), this);
    g_signal_connect(click, "cancel", G_CALLBACK(onCancel), this);
    gtk_widget_add_controller(layer_, GTK_EVENT_CONTROLLER(click));

    addToOverlay(overlay_, layer_, OverlayLayer::Movie);
    listener_ = listener;
    touchedDown_ = false;
    // The layer and the listener are already in place here, so a movie that waits can be tapped
    // away like one that plays.
    if (held_) {
        waiting_ = path;
        platform::logDebug("Host", "Movie: %s waits for the window's first frame", path.c_str());
        return true;
    }
    startStream();
    platform::logDebug("Host", "Movie: playing %s", path.c_str());
    return true;
}

bool GtkMovieView::openStream(const std::string& path) {
    stream_ = gtk_media_file_new_for_filename(path.c_str());
    if (!stream_) {
        platform::logWarning("Host", "Movie: cannot open %s", path.c_str());
        return false;
    }
    // A stream can fail while it is made (without a media backend GTK's stand-in does), before
    // anyone listens for its error: nothing would ever report it.
    if (const GError* error = gtk_media_stream_get_error(stream_)) {
        platform::logWarning("Host", "Movie: cannot play %s: %s", path.c_str(), error->message);
        g_object_unref(stream_);
        stream_ = nullptr;
        return false;
    }
    return true;
}

// Needs both the picture and an opened stream. The signals are connected before playback starts,
// so an error raised by the start itself is heard.
void GtkMovieView::startStream() {
    gtk_picture_set_paintable(GTK_PICTURE(picture_), GDK_PAINTABLE(stream_));
    g_signal_connect(stream_, "notify::ended", G_CALLBACK(onStreamChanged), this);
    g_signal_connect(stream_, "notify::error", G_CALLBACK(onStreamChanged), this);
    gtk_media_stream_play(stream_);
}

// stop() empties the waiting path, so a movie stopped during the hold does not start here. play()
// has already returned true for a waiting movie, which is why a failure now goes to the listener.
void GtkMovieView::firstFrameShown() {
    held_ = false;
    if (waiting_.empty() || !layer_) return;
    const std::string path = std::exchange(waiting_, {});
    if (!openStream(path)) {
        finish(&Listener::movieFailed);
        return;
    }
    startStream();
    platform::logDebug("Host", "Movie: playing %s", path.c_str());
}

// Can be called with no movie showing, and reports nothing. The frame, the rotation and the hold
// stay as they are for the next movie.
void GtkMovieView::stop() {
    listener_ = nullptr;
    touchedDown_ = false;
    waiting_.clear();
    if (stream_) {
        // Disconnected before the pause, so nothing the stream emits from here on reaches
        // onStreamChanged().
        g_signal_handlers_disconnect_by_data(stream_, this);
        gtk_media_stream_pause(stream_);
    }
    if (layer_) {
        // At the end of the application the window may already be taking itself apart.
        if (overlay_ && gtk_widget_get_parent(layer_) == overlay_) {
            gtk_overlay_remove_overlay(GTK_OVERLAY(overlay_), layer_);
        }
        g_object_unref(layer_);
    }
    layer_ = nullptr;
    picture_ = nullptr;
    if (stream_) g_object_unref(stream_);
    stream_ = nullptr;
}

void GtkMovieView::setRotation(float degrees) {
    rotation_ = degrees;
    placePicture();
}

// Turns the picture about the middle of its frame: its corner is moved back by half the size,
// rotated, then moved to the centre. For a 400x600 frame at 0,0 turned by 90 degrees, the top left
// corner goes from (-200,-300) to (300,-200) and lands at (500,100).
void GtkMovieView::placePicture() {
    if (!layer_ || !picture_) return;
    const graphene_point_t centre = GRAPHENE_POINT_INIT(x_ + width_ / 2.f, y_ + height_ / 2.f);
    const graphene_point_t back = GRAPHENE_POINT_INIT(-width_ / 2.f, -height_ / 2.f);
    GskTransform* turn = gsk_transform_translate(nullptr, &centre);
    turn = gsk_transform_rotate(turn, rotation_);
    turn = gsk_transform_translate(turn, &back);
    gtk_fixed_set_child_transform(GTK_FIXED(layer_), picture_, turn);
    gsk_transform_unref(turn);
}

// The listener is taken out first because stop() clears it. The report comes last, since the
// listener may start another movie from inside it; no member may be touched after that call.
void GtkMovieView::finish(void (platform::MovieView::Listener::*report)()) {
    Listener* listener = std::exchange(listener_, nullptr);
    stop();
    if (beforeCallback_) beforeCallback_();
    if (listener) (listener->*report)();
}

// Serves both notifications, so it reads the stream's state to tell them apart, with an error
// taking precedence over the end. finish() drops the view's stream, so nothing may use it
// afterwards.
void GtkMovieView::onStreamChanged(GtkMediaStream* stream, void* /*pspec*/, void* data) {
    auto* self = static_cast<GtkMovieView*>(data);
    if (const GError* error = gtk_media_stream_get_error(stream)) {
        platform::logWarning("Host", "Movie: playback failed: %s", error->message);
        self->finish(&Listener::movieFailed);
    } else if (gtk_media_stream_get_ended(stream)) {
        self->finish(&Listener::movieEnded);
    }
}

void GtkMovieView::onPressed(GtkGesture* /*gesture*/, int /*presses*/, double /*x*/, double /*y*/,
                             void* data) {
    static_cast<GtkMovieView*>(data)->touchedDown_ = true;
}

void GtkMovieView::onReleased(GtkGesture* /*gesture*/, int /*presses*/, double /*x*/, double /*y*/,
                              void* data) {
    auto* self = static_cast<GtkMovieView*>(data);
    // Only a release whose press was seen on this layer counts; play() and stop() clear the flag.
    const bool tapped = std::exchange(self->touchedDown_, false);
    if (!tapped || !self->listener_) return;
    if (self->beforeCallback_) self->beforeCallback_();
    // The listener stops the movie, which takes this gesture's layer away: not from inside
    // the gesture's own signal.
    g_idle_add_once(
        [](void* view) {
            auto* me = static_cast<GtkMovieView*>(view);
            // The movie may have ended or been stopped between the release and this callback, and
            // then there is nobody to tell.
            if (!me->listener_) return;
            platform::logDebug("Host", "Movie: tapped");
            if (me->beforeCallback_) me->beforeCallback_();
            me->listener_->movieTapped();
        },
        self);
}

void GtkMovieView::onCancel(GtkGesture* /*gesture*/, void* /*sequence*/, void* data) {
    static_cast<GtkMovieView*>(data)->touchedDown_ = false;
}

}  // namespace hosts
