/*
 * Runs DesignKeeper::chooseSleeve over a table of placements and compares the sleeve it returns.
 * Each row becomes one SleeveCandidate holding the item's centre and box in both sleeves' spaces,
 * which sleeves are shown, and the item's own flags. The rows walk through the precedence: a
 * recorded invisible sleeve first, then the sleeve under the centre, then the larger overlap, and
 * None when no sleeve qualifies. No state passes from one row to the next.
 */
#include "game/workbench/DesignKeeper.h"

#include <gtest/gtest.h>

namespace {

using engine::Rect;
using engine::Vec2;
using game::DesignKeeper;
using Sleeve = DesignKeeper::Sleeve;

// ---- Which sleeve a decoration of the sleeves board is kept for

TEST(SleeveAssignment, RulesInOrder) {
    // Both sleeves 40 x 100 in their own spaces; the item is 30 x 20.
    struct Case {
        const char* what;
        Vec2 centreLeft, centreRight;
        // A sleeve that isn't shown can't win for a visible item, but it can for a hidden one. The
        // invisible flags outrank geometry: "restored onto the bare left" has its centre on the
        // shown right sleeve and still expects Left.
        bool leftShown, rightShown, hidden, invisibleLeft, invisibleRight;
        Sleeve expected;
    };
    // Overlaps follow from the 40-wide sleeve and 30-wide item. With centres at 50 and -3 the
    // boxes span 35..65 and -18..12, so 5 points lie on the left and 12 on the right, and Right
    // wins. Centres 45 and -5 give 10 each, and the tie goes Left.
    const Case cases[] = {
        {"centre on the left", {20, 50}, {-80, 50}, true, true, false, false, false, Sleeve::Left},
        {"centre on the right",
         {120, 50},
         {20, 50},
         true,
         true,
         false,
         false,
         false,
         Sleeve::Right},
        {"centre on both: left first",
         {20, 50},
         {20, 50},
         true,
         true,
         false,
         false,
         false,
         Sleeve::Left},
        {"across, equal overlaps: left",
         {45, 50},
         {-5, 50},
         true,
         true,
         false,
         false,
         false,
         Sleeve::Left},
        {"across, more on the right",
         {50, 50},
         {-3, 50},
         true,
         true,
         false,
         false,
         false,
         Sleeve::Right},
        {"across, more on the left",
         {43, 50},
         {-10, 50},
         true,
         true,
         false,
         false,
         false,
         Sleeve::Left},
        {"overlapping the left only",
         {50, 50},
         {-60, 50},
         true,
         true,
         false,
         false,
         false,
         Sleeve::Left},
        {"overlapping the right only",
         {150, 50},
         {-10, 50},
         true,
         true,
         false,
         false,
         false,
         Sleeve::Right},
        {"nowhere near", {200, 50}, {100, 50}, true, true, false, false, false, Sleeve::None},
        {"on a bare left sleeve, touching the right",
         {20, 50},
         {-10, 50},
         false,
         true,
         false,
         false,
         false,
         Sleeve::Right},
        {"on a bare left sleeve, alone",
         {20, 50},
         {-80, 50},
         false,
         true,
         false,
         false,
         false,
         Sleeve::None},
        {"on a bare right sleeve, alone",
         {-80, 50},
         {20, 50},
         true,
         false,
         false,
         false,
         false,
         Sleeve::None},
        {"hidden on a bare left sleeve",
         {20, 50},
         {-80, 50},
         false,
         true,
         true,
         false,
         false,
         Sleeve::Left},
        {"restored onto the bare left",
         {200, 50},
         {20, 50},
         false,
         true,
         true,
         true,
         false,
         Sleeve::Left},
        {"restored onto the bare right",
         {20, 50},
         {200, 50},
         true,
         false,
         true,
         false,
         true,
         Sleeve::Right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DesignKeeper::SleeveCandidate candidate;
        candidate.centreLeft = c.centreLeft;
        candidate.centreRight = c.centreRight;
        // The box is built from its lower corner, so half of 30 x 20 is taken off the centre;
        // changing the item's size means changing both boxes.
        candidate.boxLeft = Rect(c.centreLeft.x - 15, c.centreLeft.y - 10, 30, 20);
        candidate.boxRight = Rect(c.centreRight.x - 15, c.centreRight.y - 10, 30, 20);
        candidate.sleeveLeft = candidate.sleeveRight = Rect(0, 0, 40, 100);
        candidate.leftShown = c.leftShown;
        candidate.rightShown = c.rightShown;
        candidate.itemHidden = c.hidden;
        candidate.invisibleLeft = c.invisibleLeft;
        candidate.invisibleRight = c.invisibleRight;
        EXPECT_EQ(DesignKeeper::chooseSleeve(candidate), c.expected);
    }
}

}  // namespace
