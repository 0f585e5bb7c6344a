/*
 * Shows each alert as its own modal dialog and reports the chosen button by index. show() packs
 * the callbacks and the button count into a heap object, which travels with the dialog's signal.
 * onResponse() frees it, closes the dialog and only then calls back.
 */
#include "hosts/gtk/GtkAlerts.h"

#include <gtk/gtk.h>

#include <utility>

#include "platform/log/Log.h"

// GtkMessageDialog is GTK 4.8's message box; its successor needs 4.10.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace hosts {

namespace {

struct Pending {
    std::function<void()> beforeCallback;
    platform::Alerts::Clicked clicked;
    int buttons = 1;
};

void onResponse(GtkDialog* dialog, int response, void* data) {
    auto* pending = static_cast<Pending*>(data);
    // Our buttons answer their index; anything else closed the dialog.
    const int index =
        response >= 0 && response < pending->buttons ? response : pending->buttons - 1;
    // Both callbacks are taken out first, because the object holding them is deleted before they
    // run.
    auto clicked = std::move(pending->clicked);
    auto before = pending->beforeCallback;
    // Disconnected before the delete, so that no later response can reach freed memory.
    g_signal_handlers_disconnect_by_data(dialog, data);
    delete pending;
    gtk_window_destroy(GTK_WINDOW(dialog));
    if (before) before();
    if (clicked) clicked(index);
}

}  // namespace

GtkAlerts::GtkAlerts(std::function<void()> beforeCallback)
    : beforeCallback_(std::move(beforeCallback)) {}

GtkAlerts::~GtkAlerts() {
    if (window_) g_object_unref(window_);
}

void GtkAlerts::attach(GtkWidget* window) {
    if (window_) g_object_unref(window_);
    // The reference keeps the widget's memory valid until another is attached or this object ends.
    window_ = window ? GTK_WIDGET(g_object_ref(window)) : nullptr;
}

void GtkAlerts::show(const platform::Alert& alert, Clicked clicked) {
    GtkWidget* dialog =
        gtk_message_dialog_new(window_ ? GTK_WINDOW(window_) : nullptr,
                               GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", alert.title.c_str());
    if (!alert.message.empty()) {
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                                 alert.message.c_str());
    }
    // The cancel button is 0 and the others count from 1, so index ends as the number of buttons.
    gtk_dialog_add_button(GTK_DIALOG(dialog), alert.cancelButton.c_str(), 0);
    int index = 1;
    for (const std::string& button : alert.otherButtons) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), button.c_str(), index++);
    }
    auto* pending = new Pending{beforeCallback_, std::move(clicked), index};
    g_signal_connect(dialog, "response", G_CALLBACK(onResponse), pending);
    platform::logInfo("Alerts", "Alert: %s", alert.title.c_str());
    gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace hosts

G_GNUC_END_IGNORE_DEPRECATIONS
