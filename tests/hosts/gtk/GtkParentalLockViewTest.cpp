// The parental gate's card as GTK widgets on a real display: the year field keeps to four
// ASCII digits whichever way text comes in, the enter button and the field's Enter key reach
// the gate, and the layer covers the window and goes again.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <thread>

#include "game/MivoSpriggle/QKParentalLock.h"
#include "hosts/gtk/GtkParentalLockView.h"
#include "tests/hosts/gtk/GameWindow.h"
#include "tests/support/SpinMainLoop.h"

namespace {

using testsupport::spin;

using hosts::GtkParentalLockView;

class GtkParentalLockViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gtk_init_check()) GTEST_SKIP() << "no display (scripts/test runs one)";
        const auto shown = testsupport::presentGameWindow(320, 480);
        window = shown.window;
        overlay = shown.overlay;
        view = std::make_unique<GtkParentalLockView>(overlay, [] {
            return GtkParentalLockView::Box{0, 0, 320, 480};
        });
        const auto card = game::QKParentalLock::layoutCard(game::QKParentalLock::metrics(false),
                                                           {0, 0, 320, 480}, false);
        view->attach(card, {.enter = [this] { ++enters; }, .touchOutside = [this] { ++outside; }});
        spin(0.2);
    }
    void TearDown() override {
        view.reset();
        if (window) gtk_window_destroy(GTK_WINDOW(window));
        spin(0.1);
    }

    GtkWidget* window = nullptr;
    GtkWidget* overlay = nullptr;
    std::unique_ptr<GtkParentalLockView> view;
    int enters = 0, outside = 0;
};

TEST_F(GtkParentalLockViewTest, TheYearFieldKeepsToFourAsciiDigitsOnEveryWayIn) {
    GtkEditable* field = GTK_EDITABLE(view->yearField());
    struct Case {
        const char* before;
        const char* inserted;
        int at;
        const char* after;
    };
    const Case cases[] = {
        {"", "1", 0, "1"},
        {"1", "98", 1, "198"},
        {"198", "x", 3, "198"},         // a letter key
        {"198", "5\n", 3, "198"},       // a pasted line
        {"198", "\xd9\xa5", 3, "198"},  // an Arabic-Indic five from an input method
        {"198", "5", 3, "1985"},
        {"1985", "0", 4, "1985"},  // a fifth digit
        {"1985", "2", 0, "1985"},  // a fifth one in front
        {"", "20261", 0, ""},      // a dropped text too long
    };
    for (const auto& c : cases) {
        gtk_editable_set_text(field, c.before);
        ASSERT_STREQ(gtk_editable_get_text(field), c.before);
        int position = c.at;
        gtk_editable_insert_text(field, c.inserted, -1, &position);
        EXPECT_STREQ(gtk_editable_get_text(field), c.after) << c.before << " + " << c.inserted;
        EXPECT_EQ(view->yearText(), c.after);
    }
    // Setting the whole text goes through the same filter.
    gtk_editable_set_text(field, "19a5");
    EXPECT_EQ(view->yearText(), "");
}

TEST_F(GtkParentalLockViewTest, TheButtonAndTheFieldsEnterKeyPressEnter) {
    g_signal_emit_by_name(view->enterButton(), "clicked");
    g_signal_emit_by_name(view->yearField(), "activate");
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(outside, 0);
}

TEST_F(GtkParentalLockViewTest, TheLayerCoversTheWindowUntilDetached) {
    GtkWidget* layer = view->layer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(gtk_widget_get_parent(layer), overlay);
    EXPECT_EQ(gtk_widget_get_width(layer), gtk_widget_get_width(overlay));
    EXPECT_EQ(gtk_widget_get_height(layer), gtk_widget_get_height(overlay));
    view->detach();
    EXPECT_EQ(view->layer(), nullptr);
    EXPECT_EQ(view->yearText(), "") << "no field left to read";
}

}  // namespace
