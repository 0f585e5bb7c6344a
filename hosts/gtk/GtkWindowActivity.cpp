/*
 * Folds GTK's focus notices for single windows into one active flag covering the game's window and
 * the dialogs transient for it. The whole toplevel list is watched, because dialogs come and go. A
 * focus change or a change to the list starts one timer, and when that runs out check() reads the
 * state afresh and calls back only if it differs from the last one told.
 */
#include "hosts/gtk/GtkWindowActivity.h"

#include <gtk/gtk.h>

namespace hosts {

namespace {

constexpr const char* kWatchedKey = "dressup-window-activity";

}  // namespace

struct GtkWindowActivity::Signals {
    static void activeChanged(GObject*, GParamSpec*, void* data) {
        static_cast<GtkWindowActivity*>(data)->scheduleCheck();
    }
    static void toplevelsChanged(GListModel*, guint, guint, guint, void* data) {
        auto* self = static_cast<GtkWindowActivity*>(data);
        self->watchToplevels();
        self->scheduleCheck();
    }
    static gboolean settled(void* data) {
        auto* self = static_cast<GtkWindowActivity*>(data);
        // Cleared before check(), so a focus change during the callback can start a new timer, and
        // the destructor does not remove a source that has already run.
        self->timer_ = 0;
        self->check();
        return G_SOURCE_REMOVE;
    }
};

GtkWindowActivity::GtkWindowActivity(GtkWidget* window, Changed changed)
    : window_(window), changed_(std::move(changed)) {
    toplevels_ = gtk_window_get_toplevels();
    g_signal_connect(toplevels_, "items-changed", G_CALLBACK(Signals::toplevelsChanged), this);
    watchToplevels();
}

GtkWindowActivity::~GtkWindowActivity() {
    // A pending timer holds a bare pointer to this object.
    if (timer_) g_source_remove(timer_);
    g_signal_handlers_disconnect_by_data(toplevels_, this);
    const guint count = g_list_model_get_n_items(toplevels_);
    for (guint i = 0; i < count; ++i) {
        GObject* window = G_OBJECT(g_list_model_get_item(toplevels_, i));
        if (g_object_get_data(window, kWatchedKey) == this) {
            g_signal_handlers_disconnect_by_data(window, this);
            g_object_set_data(window, kWatchedKey, nullptr);
        }
        g_object_unref(window);
    }
}

// Looks one step up only: a dialog whose parent is another dialog does not count.
bool GtkWindowActivity::ours(GtkWidget* window) const {
    if (window == window_) return true;
    GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(window));
    return parent && GTK_WIDGET(parent) == window_;
}

void GtkWindowActivity::watchToplevels() {
    const guint count = g_list_model_get_n_items(toplevels_);
    for (guint i = 0; i < count; ++i) {
        GObject* window = G_OBJECT(g_list_model_get_item(toplevels_, i));
        // The mark keeps a window that was already in the list from being connected again each
        // time the list changes.
        if (g_object_get_data(window, kWatchedKey) != this) {
            g_object_set_data(window, kWatchedKey, this);
            g_signal_connect(window, "notify::is-active", G_CALLBACK(Signals::activeChanged), this);
        }
        g_object_unref(window);
    }
}

void GtkWindowActivity::scheduleCheck() {
    // A running timer is not restarted: changes at 0 and 60 ms are both judged at about 100 ms.
    if (!timer_) timer_ = g_timeout_add(kSettleMs, Signals::settled, this);
}

void GtkWindowActivity::check() {
    bool active = false;
    const guint count = g_list_model_get_n_items(toplevels_);
    for (guint i = 0; i < count && !active; ++i) {
        GtkWidget* window = GTK_WIDGET(g_list_model_get_item(toplevels_, i));
        active = ours(window) && gtk_window_is_active(GTK_WINDOW(window));
        g_object_unref(window);
    }
    if (active == active_) return;
    active_ = active;
    if (changed_) changed_(active);
}

}  // namespace hosts
