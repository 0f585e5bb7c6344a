// Whether the game is the application in use, on a real display: a dialog of the game's own
// over its window is no leaving (the failed page's alert would otherwise close the page under
// it), another application's window is.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "hosts/gtk/GtkWindowActivity.h"
#include "tests/support/SpinMainLoop.h"

namespace {

using testsupport::spin;
using testsupport::spinUntil;

TEST(GtkWindowActivityTest, OwnDialogsKeepTheGameActiveAnotherWindowDoesNot) {
    if (!gtk_init_check()) GTEST_SKIP() << "no display (scripts/test runs one)";
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 320, 480);
    std::vector<bool> told;
    hosts::GtkWindowActivity activity(window, [&told](bool active) { told.push_back(active); });
    gtk_window_present(GTK_WINDOW(window));
    ASSERT_TRUE(spinUntil([&] { return gtk_window_is_active(GTK_WINDOW(window)); }, 10))
        << "the display gives no window the focus";
    ASSERT_TRUE(spinUntil([&] { return activity.active(); }, 5));
    EXPECT_EQ(told, std::vector<bool>{true});

    // The game's own alert, modal over its window, takes the focus: the game is still in use.
    GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(window), GTK_DIALOG_MODAL,
                                               GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "Oh no!");
    gtk_window_present(GTK_WINDOW(dialog));
    ASSERT_TRUE(spinUntil([&] { return gtk_window_is_active(GTK_WINDOW(dialog)); }, 10));
    spin(3 * hosts::GtkWindowActivity::kSettleMs / 1000.0);
    EXPECT_TRUE(activity.active());
    EXPECT_EQ(told, std::vector<bool>{true}) << "the game's own dialog is no leaving";

    // Another application's window takes the focus from the dialog: the game is left.
    GtkWidget* other = gtk_window_new();
    gtk_window_present(GTK_WINDOW(other));
    ASSERT_TRUE(spinUntil([&] { return gtk_window_is_active(GTK_WINDOW(other)); }, 10));
    ASSERT_TRUE(spinUntil([&] { return !activity.active(); }, 5));
    EXPECT_EQ(told, (std::vector<bool>{true, false}));

    // Back to the game's window.
    gtk_window_destroy(GTK_WINDOW(other));
    gtk_window_destroy(GTK_WINDOW(dialog));
    gtk_window_present(GTK_WINDOW(window));
    ASSERT_TRUE(spinUntil([&] { return activity.active(); }, 10));
    EXPECT_EQ(told, (std::vector<bool>{true, false, true}));
    gtk_window_destroy(GTK_WINDOW(window));
    spin(0.2);
}

}  // namespace
