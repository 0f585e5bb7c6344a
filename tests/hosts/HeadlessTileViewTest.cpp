#include "hosts/headless/HeadlessTileView.h"

#include <gtest/gtest.h>

namespace {

using engine::TouchPhase;

// A headless touch reaches the tile as a finger reaches the window's button: one that begins
// on the shown tile is the tile's to its end, and taps it when it ends on it.
TEST(HeadlessTileViewTest, TouchesReachTheTileAsInTheWindow) {
    struct Case {
        const char* what;
        bool hidden, touchable;
        double beginX, beginY, endX, endY;
        bool taken;
        int taps;
    };
    // The tile: 120 x 90 points in the bottom-right corner of a 320 x 480 phone.
    const Case cases[] = {
        {"on the tile", false, true, 260, 440, 262, 441, true, 1},
        {"slid off the tile", false, true, 260, 440, 100, 200, true, 0},
        {"beside the tile", false, true, 150, 440, 260, 440, false, 0},
        {"a hidden tile", true, true, 260, 440, 260, 440, false, 0},
        {"a tile that takes no taps", false, false, 260, 440, 260, 440, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hosts::HeadlessTileView view;
        int taps = 0;
        view.setTapHandler([&] { ++taps; });
        view.setFrame({200, 390, 120, 90});
        view.setHidden(c.hidden);
        view.setTouchable(c.touchable);
        EXPECT_EQ(view.touch(TouchPhase::Began, c.beginX, c.beginY), c.taken);
        EXPECT_EQ(view.touch(TouchPhase::Moved, c.endX, c.endY), c.taken);
        EXPECT_EQ(view.touch(TouchPhase::Ended, c.endX, c.endY), c.taken);
        EXPECT_EQ(taps, c.taps);
        EXPECT_FALSE(view.touch(TouchPhase::Ended, c.endX, c.endY)) << "the touch is over";
    }
}

}  // namespace
