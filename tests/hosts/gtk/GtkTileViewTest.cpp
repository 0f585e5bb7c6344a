// The promotion tile in a real window: where it lies on the game's letterboxed screen, when it
// takes the pointer, what a tap does, and a window that closes before the game lets the tile go.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <thread>
#include <vector>

#include "hosts/gtk/GtkTileView.h"
#include "tests/hosts/gtk/GameWindow.h"
#include "tests/support/SpinMainLoop.h"

namespace {

using testsupport::spin;

using hosts::GtkTileView;
using Frame = platform::QKTileView::Frame;

class GtkTileViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gtk_init_check()) GTEST_SKIP() << "no display (scripts/test runs one)";
        const auto shown = testsupport::presentGameWindow(640, 960);
        window = shown.window;
        overlay = shown.overlay;
        GtkTileView::setScreen(0, 0, 1);
    }

    void TearDown() override {
        if (window) gtk_window_destroy(GTK_WINDOW(window));
        spin(0.1);
    }

    // Lets go of a press at (x, y) of the tile's picture, as the pointer would.
    static void release(GtkTileView& tile, double x, double y) {
        GListModel* controllers = gtk_widget_observe_controllers(tile.widget());
        for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
            auto* controller = static_cast<GObject*>(g_list_model_get_item(controllers, i));
            if (GTK_IS_GESTURE_CLICK(controller)) {
                g_signal_emit_by_name(controller, "released", 1, x, y);
            }
            g_object_unref(controller);
        }
        g_object_unref(controllers);
    }

    GtkWidget* window = nullptr;
    GtkWidget* overlay = nullptr;
};

TEST_F(GtkTileViewTest, LiesOnTheGamesScreenThroughTheLetterboxAndFollowsIt) {
    GtkTileView tile(overlay, nullptr);
    // A 120 x 90 point tile in the bottom right corner of a 320 x 480 point game.
    tile.setFrame({200, 390, 120, 90});
    EXPECT_EQ(tile.placed(), (Frame{200, 390, 120, 90}));

    // The window grew: the game is shown at twice its points, 40 pixels from the top.
    GtkTileView::setScreen(0, 40, 2);
    EXPECT_EQ(tile.placed(), (Frame{400, 820, 240, 180}));
    tile.setHidden(false);
    spin(0.3);
    graphene_rect_t bounds;
    ASSERT_TRUE(gtk_widget_compute_bounds(tile.widget(), overlay, &bounds));
    EXPECT_FLOAT_EQ(bounds.origin.x, 400);
    EXPECT_FLOAT_EQ(bounds.origin.y, 820);
    EXPECT_FLOAT_EQ(bounds.size.width, 240);
    EXPECT_FLOAT_EQ(bounds.size.height, 180);

    // A tile made later starts on the same screen.
    GtkTileView later(overlay, nullptr);
    later.setFrame({0, 0, 10, 10});
    EXPECT_EQ(later.placed(), (Frame{0, 40, 20, 20}));
}

TEST_F(GtkTileViewTest, ShowsAndTakesThePointerOnlyWhenToldAndATapOnItReachesTheGame) {
    int taps = 0, before = 0;
    GtkTileView tile(overlay, [&before] { ++before; });
    tile.setTapHandler([&taps] { ++taps; });
    tile.setFrame({100, 100, 120, 90});
    tile.setImage({2, 2, platform::Picture::Format::RGBA, std::vector<std::uint8_t>(16, 200)});
    EXPECT_TRUE(gtk_picture_get_paintable(GTK_PICTURE(tile.widget())));

    // Hidden at first, and never a target of the pointer until it is touchable.
    EXPECT_FALSE(gtk_widget_get_visible(tile.widget()));
    EXPECT_FALSE(gtk_widget_get_can_target(tile.widget()));
    tile.setHidden(false);
    spin(0.3);
    EXPECT_TRUE(gtk_widget_get_visible(tile.widget()));
    EXPECT_EQ(gtk_widget_get_width(tile.widget()), 120);
    EXPECT_EQ(gtk_widget_get_height(tile.widget()), 90);
    release(tile, 60, 45);
    EXPECT_EQ(taps, 0) << "not touchable yet";

    tile.setTouchable(true);
    EXPECT_TRUE(gtk_widget_get_can_target(tile.widget()));
    struct Case {
        double x, y;
        int taps;
    } cases[] = {{60, 45, 1}, {0, 0, 2}, {119, 89, 3}, {120, 45, 3}, {60, -1, 3}, {200, 300, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        release(tile, c.x, c.y);
        EXPECT_EQ(taps, c.taps) << "only a press let go on the tile is a tap";
    }
    EXPECT_EQ(before, taps) << "the game is made ready before each tap";

    tile.setHidden(true);
    release(tile, 60, 45);
    EXPECT_EQ(taps, 3) << "hidden";

    // A picture that is no picture clears the tile's.
    tile.setImage(platform::Picture{});
    EXPECT_FALSE(gtk_picture_get_paintable(GTK_PICTURE(tile.widget())));
}

// The window closed with the tile still held by the game: the overlay is really gone, the tile
// keeps its picture (out of any window) and its frame, and lets go of both without reaching
// for the overlay.
TEST_F(GtkTileViewTest, TheWindowMayCloseBeforeTheGameLetsTheTileGo) {
    auto tile = std::make_unique<GtkTileView>(overlay, nullptr);
    tile->setHidden(false);
    GtkWidget* picture = tile->widget();
    g_object_add_weak_pointer(G_OBJECT(picture), reinterpret_cast<gpointer*>(&picture));
    g_object_add_weak_pointer(G_OBJECT(overlay), reinterpret_cast<gpointer*>(&overlay));
    gtk_window_destroy(GTK_WINDOW(window));
    window = nullptr;
    spin(0.1);
    ASSERT_EQ(overlay, nullptr) << "the window's overlay went with it";
    ASSERT_NE(picture, nullptr) << "the tile holds its picture";
    EXPECT_EQ(gtk_widget_get_parent(picture), nullptr);

    tile->setFrame({1, 2, 3, 4});
    EXPECT_EQ(tile->placed(), (Frame{1, 2, 3, 4}));
    tile.reset();
    EXPECT_EQ(picture, nullptr) << "the tile let go of its picture";
}

}  // namespace
