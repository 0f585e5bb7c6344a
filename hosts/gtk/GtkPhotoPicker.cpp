/*
 * Opens the desktop's file chooser over the held window and gives the caller of pick one local
 * path, or nothing. A response, a second pick, a touch on the game, a change of window and
 * destruction all end in finish, which empties chooser_ and done_ before using what they held, so
 * a request is answered at most once. The answer goes through the run loop's postToMain instead of
 * being called from the GTK signal.
 */
#include "hosts/gtk/GtkPhotoPicker.h"

#include <gtk/gtk.h>

#include <utility>

#include "platform/log/Log.h"
#include "platform/runloop/RunLoop.h"

namespace hosts {

GtkPhotoPicker::GtkPhotoPicker(platform::RunLoop& runLoop, bool tablet,
                               std::vector<std::string> mimeTypes)
    : runLoop_(runLoop), tablet_(tablet), mimeTypes_(std::move(mimeTypes)) {}

GtkPhotoPicker::~GtkPhotoPicker() {
    finish(std::nullopt);
    if (window_) g_object_unref(window_);
}

void GtkPhotoPicker::attach(GtkWidget* window) {
    // Attaching the window already held leaves an open chooser alone; only a different one, or
    // null, ends the request.
    if (window != window_) finish(std::nullopt);
    if (window_) g_object_unref(window_);
    window_ = window ? GTK_WIDGET(g_object_ref(window)) : nullptr;
}

void GtkPhotoPicker::pick(const platform::PickerAnchor& anchor,
                          std::function<void(std::optional<std::string>)> done) {
    // Must come before done_ is replaced, or the earlier caller would be overwritten and never get
    // its answer.
    finish(std::nullopt);
    done_ = std::move(done);
    if (!window_) {
        platform::logWarning("Photos", "The photo library has no window to open over");
        // done_ is already set here, so this answers the new request with nothing.
        finish(std::nullopt);
        return;
    }
    platform::logDebug("Photos", "Photo library asked from %.0f,%.0f (%.0fx%.0f)", anchor.x,
                       anchor.y, anchor.width, anchor.height);
    chooser_ = gtk_file_chooser_native_new("Choose a photo", GTK_WINDOW(window_),
                                           GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser_), !tablet_);
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, "Photos");
    for (const std::string& type : mimeTypes_) gtk_file_filter_add_mime_type(filter, type.c_str());
    // The chooser takes its own reference.
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser_), filter);
    gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(chooser_), filter);
    g_object_unref(filter);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser_), FALSE);
    g_signal_connect(chooser_, "response", G_CALLBACK(onResponse), this);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser_));
}

bool GtkPhotoPicker::touchedGame() {
    if (!chooser_ || !tablet_) return false;
    platform::logDebug("Photos", "A touch on the game closes the photo library");
    finish(std::nullopt);
    return true;
}

void GtkPhotoPicker::onResponse(GtkFileChooserNative* chooser, int response, void* data) {
    auto* self = static_cast<GtkPhotoPicker*>(data);
    if (chooser != self->chooser_) return;
    std::optional<std::string> path;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser))) {
            // A file with no local path (a remote location) cannot be read as a file.
            if (char* local = g_file_get_path(file)) {
                path = local;
                g_free(local);
            } else {
                platform::logInfo("Photos", "The picked photo is not a local file");
            }
            g_object_unref(file);
        }
    }
    self->finish(std::move(path));
}

void GtkPhotoPicker::finish(std::optional<std::string> path) {
    if (chooser_) {
        // The field is emptied and the handler disconnected before the dialog is destroyed, so
        // closing it cannot come back through onResponse.
        GtkFileChooserNative* chooser = std::exchange(chooser_, nullptr);
        g_signal_handlers_disconnect_by_data(chooser, this);
        gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser));
        g_object_unref(chooser);
    }
    // With no request waiting there is nobody to answer, which is why attach, pick and the
    // destructor can call finish without asking first.
    if (!done_) return;
    auto done = std::exchange(done_, nullptr);
    runLoop_.postToMain([done = std::move(done), path = std::move(path)] { done(path); });
}

}  // namespace hosts
