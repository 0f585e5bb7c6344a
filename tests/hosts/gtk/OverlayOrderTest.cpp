// The window's overlay keeps one order over the game whatever shows first: the promotion tile
// under the parental gate and the in-app page, a gate asked for by a page over that page, and
// the intro movie over all. What lies on top takes the pointer: a tile that shows after the
// gate must not be clickable through it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/MivoSpriggle/QKParentalLock.h"
#include "hosts/gtk/GtkParentalLockView.h"
#include "hosts/gtk/GtkTileView.h"
#include "hosts/gtk/OverlayLayers.h"
#include "tests/hosts/gtk/GameWindow.h"
#include "tests/support/SpinMainLoop.h"

namespace {

using hosts::OverlayLayer;

using testsupport::spin;

// A widget over the whole window that takes the pointer, standing in for a part whose real
// widget needs more than this test has (the page's web view, the movie).
GtkWidget* cover(GtkWidget* overlay, OverlayLayer layer) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_hexpand(box, TRUE);
    gtk_widget_set_vexpand(box, TRUE);
    hosts::addToOverlay(overlay, box, layer);
    return box;
}

bool within(GtkWidget* widget, GtkWidget* ancestor) {
    return widget && (widget == ancestor || gtk_widget_is_ancestor(widget, ancestor));
}

TEST(OverlayOrderTest, EachPartTakesItsPlaceWhateverShowsFirst) {
    if (!gtk_init_check()) GTEST_SKIP() << "no display (scripts/test runs one)";
    struct Case {
        std::vector<std::string> arrivals;  // in the order they show
        std::vector<std::string> order;     // bottom to top
    };
    const Case cases[] = {
        {{"tile", "gate", "page", "movie"}, {"tile", "gate", "page", "movie"}},
        {{"gate", "tile"}, {"tile", "gate"}},
        {{"page", "tile"}, {"tile", "page"}},
        {{"page", "gate", "tile"}, {"tile", "page", "gate"}},  // the page's own gate over it
        {{"gate", "page"}, {"gate", "page"}},
        {{"movie", "page", "tile", "gate"}, {"tile", "page", "gate", "movie"}},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const auto& part : c.arrivals) name += part + " ";
        SCOPED_TRACE(name);
        const auto shown = testsupport::presentGameWindow(320, 480);
        hosts::GtkTileView::setScreen(0, 0, 1);
        // The tile's view is made when the tile first shows, as the game makes it.
        std::unique_ptr<hosts::GtkTileView> tile;
        hosts::GtkParentalLockView gate(shown.overlay, [] {
            return hosts::GtkParentalLockView::Box{0, 0, 320, 480};
        });
        std::map<std::string, GtkWidget*> widgets;
        for (const auto& part : c.arrivals) {
            if (part == "tile") {
                tile = std::make_unique<hosts::GtkTileView>(shown.overlay, nullptr);
                tile->setFrame({100, 200, 120, 90});
                tile->setTouchable(true);
                tile->setHidden(false);
                widgets[part] = tile->widget();
            } else if (part == "gate") {
                gate.attach(game::QKParentalLock::layoutCard(game::QKParentalLock::metrics(false),
                                                             {0, 0, 320, 480}, false),
                            {.enter = [] {}, .touchOutside = [] {}});
                widgets[part] = gate.layer();
            } else {
                widgets[part] = cover(shown.overlay,
                                      part == "page" ? OverlayLayer::Dialog : OverlayLayer::Movie);
            }
        }
        spin(0.2);
        std::vector<std::string> order;
        for (GtkWidget* child = gtk_widget_get_first_child(shown.overlay); child;
             child = gtk_widget_get_next_sibling(child)) {
            for (const auto& [part, widget] : widgets) {
                if (widget == child) order.push_back(part);
            }
        }
        EXPECT_EQ(order, c.order);
        // The pointer on the tile's middle reaches the topmost part there.
        GtkWidget* picked = gtk_widget_pick(shown.overlay, 160, 245, GTK_PICK_DEFAULT);
        EXPECT_TRUE(within(picked, widgets.at(c.order.back()))) << "the pointer reaches the top";
        gate.detach();
        tile.reset();
        gtk_window_destroy(GTK_WINDOW(shown.window));
        spin(0.05);
    }
}

}  // namespace
